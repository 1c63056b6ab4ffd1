# mold links the test programs several times faster than ld.bfd; the set-up installs it, and a
# machine without it links with the default linker.
find_program(QO_MOLD mold)
option(QO_USE_MOLD "Link with mold when it is installed" ON)
if(QO_USE_MOLD AND QO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# A program records only the shared libraries it calls: one that reads local files through the input
# layer does not load the network stack that the layer's remote streams bring.
add_link_options(-Wl,--as-needed)
