# Read by CPack before it stages a package: tells the install (see
# packaging.cmake) to leave the program whole, for CPack to split its debug
# symbols off into the -dbgsym package.
set(ENV{BRAINTEASERS_STAGING_PACKAGE} 1)
