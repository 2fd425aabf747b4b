# The layers of the code, enforced by the build. Each folder src/<layer> is one library whose
# public include directory is a generated folder holding only a link to its own source folder
# (build/include/<layer>/<layer> -> src/<layer>). A source therefore finds its own layer's
# headers and those of the layers it links, below it; an include that goes upward, or a Qt
# header below the UI, does not compile.
#
#   orbitrove_layer(<layer> [POSIX_ONLY | WINDOWS_ONLY]
#                   [LINKS <targets below>...] [POSIX_LINKS <...>] [WINDOWS_LINKS <...>]
#                   [PROGRAM <name> <source in the layer>])
#
# A layer with .cpp files is a static library; one of headers only is an INTERFACE library.
# POSIX_ONLY: the layer is not built for Windows; WINDOWS_ONLY: only for Windows (the Win32
# window). PROGRAM: an executable made of that one source (left out of the library) linked to
# the layer.
#
# Platform code: a folder named posix/ or windows/, at any depth of a layer (fs/posix/,
# update/cli/windows/), holds one platform's implementations. A layer's sources are its portable
# files (every folder but those) plus the files of the platform folders of the platform built for.
if(WIN32)
  set(ORBITROVE_PLATFORM windows)
  set(ORBITROVE_OTHER_PLATFORM posix)
else()
  set(ORBITROVE_PLATFORM posix)
  set(ORBITROVE_OTHER_PLATFORM windows)
endif()

# The .cpp and .h files of folder for this platform, into <out>_sources and <out>_headers.
function(orbitrove_platform_files folder out)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.qrc)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${folder}/*)
  foreach(entry ${entries})
    get_filename_component(name ${entry} NAME)
    if(IS_DIRECTORY ${entry} AND NOT name STREQUAL ORBITROVE_OTHER_PLATFORM)
      orbitrove_platform_files(${entry} sub)
      list(APPEND sources ${sub_sources})
      list(APPEND headers ${sub_headers})
    endif()
  endforeach()
  set(${out}_sources ${sources} PARENT_SCOPE)
  set(${out}_headers ${headers} PARENT_SCOPE)
endfunction()

function(orbitrove_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "POSIX_ONLY;WINDOWS_ONLY" "" "LINKS;POSIX_LINKS;WINDOWS_LINKS;PROGRAM")
  if((arg_POSIX_ONLY AND WIN32) OR (arg_WINDOWS_ONLY AND NOT WIN32))
    return()
  endif()
  set(target orbitrove_${layer})
  set(folder ${CMAKE_SOURCE_DIR}/src/${layer})
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${folder} ${root}/${layer} SYMBOLIC)

  set(links ${arg_LINKS})
  if(WIN32)
    list(APPEND links ${arg_WINDOWS_LINKS})
  else()
    list(APPEND links ${arg_POSIX_LINKS})
  endif()

  orbitrove_platform_files(${folder} layer)
  if(arg_PROGRAM)
    list(GET arg_PROGRAM 0 program)
    list(GET arg_PROGRAM 1 program_source)
    list(REMOVE_ITEM layer_sources ${folder}/${program_source})
  endif()
  if(layer_sources)
    add_library(${target} STATIC ${layer_sources} ${layer_headers})
    # Compiled in batches (a unity build): the layers' files share their heavy headers (Boost.Asio
    # and Beast, the standard library), so each batch parses and instantiates them once. Names
    # local to a file must therefore differ across its layer.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Included by the batch, a file is no longer the one GCC compiles, so GCC takes every
      # member of a type from the file's anonymous namespace for a leak into other files.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${links})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${links})
  endif()
  if(arg_PROGRAM)
    add_executable(${program} ${folder}/${program_source})
    target_link_libraries(${program} PRIVATE ${target})
  endif()
endfunction()
