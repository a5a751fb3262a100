# C# assemblies compiled at build time with mcs (mono-mcs); nothing is compiled at run time.
find_program(GAMEHOST_MCS mcs REQUIRED)
set(GAMEHOST_MANAGED_DIR ${CMAKE_BINARY_DIR}/managed)

# gamehost_csharp_library(TARGET OUTPUT SOURCES ... [REFERENCES dll ...] [DEPENDS target ...] [DOC xml]
#                         [SYMBOLS])
# SYMBOLS also writes the compiler's symbol file OUTPUT.mdb, with which stacks name file:line.
function(gamehost_csharp_library target output)
  cmake_parse_arguments(CS "SYMBOLS" "DOC" "SOURCES;REFERENCES;DEPENDS" ${ARGN})
  set(flags -nologo -target:library -optimize+ -warn:4)
  set(outputs ${output})
  if(CS_SYMBOLS)
    list(APPEND flags -debug+)
    list(APPEND outputs ${output}.mdb)
  else()
    list(APPEND flags -debug-)
  endif()
  foreach(reference ${CS_REFERENCES})
    list(APPEND flags -r:${reference})
  endforeach()
  if(CS_DOC)
    # Public fields of the value types carry their meaning in the type's summary.
    list(APPEND flags -doc:${CS_DOC} -nowarn:1591)
    list(APPEND outputs ${CS_DOC})
  endif()
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${GAMEHOST_MCS} ${flags} -out:${output} ${CS_SOURCES}
    DEPENDS ${CS_SOURCES} ${CS_REFERENCES} ${CS_DEPENDS}
    COMMENT "mcs ${output}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()
