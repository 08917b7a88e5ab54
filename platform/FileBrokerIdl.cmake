# The file broker's interface, compiled once by widl for both sides of the call:
#   filebroker_idl      static library: the IID/CLSID/LIBID definitions, and the include folder
#                       of the generated header (#include "FileBroker.h")
#   FILEBROKER_TLB      path of the type library, embedded in FileBroker.exe as a TYPELIB resource
#   filebroker_idl_gen  the custom target that runs widl
set(vx_idl_dir ${CMAKE_BINARY_DIR}/generated/filebroker)
set(vx_idl_src ${CMAKE_CURRENT_LIST_DIR}/FileBroker.idl)
find_program(VX_WIDL NAMES i686-w64-mingw32-widl widl REQUIRED)
# widl resolves oaidl.idl/ocidl.idl from Wine's headers and importlib("stdole2.tlb") from Wine's
# 32-bit DLL folder.
set(vx_widl ${VX_WIDL} --win32 -I/usr/include/wine/wine/windows -L/usr/lib/i386-linux-gnu/wine/i386-windows)
add_custom_command(
  OUTPUT ${vx_idl_dir}/FileBroker.h ${vx_idl_dir}/FileBroker_i.c ${vx_idl_dir}/FileBroker.tlb
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vx_idl_dir}
  COMMAND ${vx_widl} -h -o ${vx_idl_dir}/FileBroker.h ${vx_idl_src}
  COMMAND ${vx_widl} -u -o ${vx_idl_dir}/FileBroker_i.c ${vx_idl_src}
  COMMAND ${vx_widl} -t -o ${vx_idl_dir}/FileBroker.tlb ${vx_idl_src}
  DEPENDS ${vx_idl_src}
  COMMENT "widl FileBroker.idl"
  VERBATIM)
add_custom_target(filebroker_idl_gen DEPENDS ${vx_idl_dir}/FileBroker.h ${vx_idl_dir}/FileBroker_i.c ${vx_idl_dir}/FileBroker.tlb)
add_library(filebroker_idl STATIC ${vx_idl_dir}/FileBroker_i.c)
add_dependencies(filebroker_idl filebroker_idl_gen)
target_include_directories(filebroker_idl PUBLIC ${vx_idl_dir})
target_link_libraries(filebroker_idl PUBLIC ole32 oleaut32 uuid)
set(FILEBROKER_TLB ${vx_idl_dir}/FileBroker.tlb CACHE INTERNAL "")
