function(vostel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor -Wformat=2
                         -Wno-format-nonliteral)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports impossible overlaps inside std::string at -O2 and above (its bug 105329).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VOSTEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
