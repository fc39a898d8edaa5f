# Optimised builds optimise for size: a cold start reads the whole
# executable from disk, and next to that read the time spent in the program's
# own code is small. The code that runs for every typed or pasted character
# and every frame keeps the build's optimisation: the terminal library
# whole, and the few files elsewhere that each library's own CMakeLists.txt
# names with brainteasers_keep_speed.

function(brainteasers_optimise_for_size target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-Os>)
endfunction()

# Source options come after the target's, so these win over its -Os.
function(brainteasers_keep_speed)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS
               $<$<CONFIG:Release>:-O3> $<$<CONFIG:RelWithDebInfo>:-O2>)
endfunction()
