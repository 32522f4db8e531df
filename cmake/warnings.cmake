function(vostel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor
                         -Wformat=2 -Wno-format-nonliteral)
  if(VOSTEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
