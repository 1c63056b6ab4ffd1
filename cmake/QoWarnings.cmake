# -Wall -Wextra on every target of ours; warnings stay errors-free by habit, not by -Werror,
# so that a newer compiler's new warning does not break a user's build.
function(qo_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
