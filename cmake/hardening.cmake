# The hardening Debian builds its packages with: checked string and memory functions, a
# stack protector, and relocations made read-only before the program starts. Sanitizer and
# fuzzing builds leave it out: the sanitizers bring checks of their own for the same calls.
# glibc's checked functions need an optimising build; in a Debug build they would only warn.
add_compile_options(-fstack-protector-strong $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro,-z,now)
