# The layers of the code, enforced by the build. Each folder src/<layer> is one library whose
# public include directory is a generated folder holding only a link to its own source folder
# (build/include/<layer>/<layer> -> src/<layer>). A source therefore finds its own layer's
# headers and those of the layers it links, below it; an include that goes upward, or a Qt
# header below the UI, does not compile.
#
#   orbitrove_layer(<layer> [LINKS <targets below>...] [EXCLUDE <regex of sources that are not the library's>])
#
# A layer with .cpp files is a static library; one of headers only is an INTERFACE library.
#
# Platform code: a layer's windows/ folder holds its Windows implementations and is built only
# for Windows; the layer lines of the Windows build leave out the POSIX-only files with EXCLUDE.
function(orbitrove_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "LINKS")
  set(target orbitrove_${layer})
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  if(NOT WIN32)
    list(FILTER sources EXCLUDE REGEX "/src/${layer}/(.*/)?windows/")
  endif()
  if(sources)
    file(GLOB_RECURSE extras CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.h ${CMAKE_SOURCE_DIR}/src/${layer}/*.qrc)
    if(NOT WIN32)
      list(FILTER extras EXCLUDE REGEX "/src/${layer}/(.*/)?windows/")
    endif()
    add_library(${target} STATIC ${sources} ${extras})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${arg_LINKS})
  endif()
endfunction()
