# Warnings for the project's own targets (not for GoogleTest).
function(orvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow
                         -Wconversion -Wno-sign-conversion -Wdouble-promotion)
endfunction()
