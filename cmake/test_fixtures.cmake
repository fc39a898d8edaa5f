# The fixtures that the terminal's tests and the page's share (tests/data),
# copied into directory with this build's settings filled in where the data
# names them (@BRAINTEASERS_CATALOG_PHONE_NUMBER@ on the quit screen).
function(brainteasers_copy_test_fixtures directory)
  foreach(name screens.json worked_examples.json vga_colours.json menu_tones.json)
    configure_file(${PROJECT_SOURCE_DIR}/tests/data/${name} ${directory}/${name} @ONLY)
  endforeach()
endfunction()
