# -DORBITROVE_SANITIZE=ON builds every target with AddressSanitizer and UndefinedBehaviorSanitizer;
# scripts/test-sanitized.sh runs the core's suite and the fuzz targets so. Any report ends the
# process with an error.
option(ORBITROVE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORBITROVE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # -O1 keeps the checks exact and compiles much faster than -O2; line tables (-g1) are all a
  # report's stack trace needs. These come after the build type's flags, so they win.
  add_compile_options(-O1 -g1)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Coverage feedback for the fuzz targets, which link the same libraries.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
