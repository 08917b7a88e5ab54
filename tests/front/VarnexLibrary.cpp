/*
 * Loads Varnex.dll from the bin folder with the test's configuration named first.
 */
#include "tests/front/VarnexLibrary.h"

namespace {

std::string LibraryPathUsing(const CModuleConfig& config) {
    // This runs in the base-class initializer, so MXSHIM_CONFIG is set before the CVarnexDll
    // constructor runs.
    config.Use();
    return BinDir() + "Varnex.dll";
}

}  // namespace

CVarnexLibrary::CVarnexLibrary(const CModuleConfig& config) : CVarnexDll(LibraryPathUsing(config)) {}

CHostWindow::CHostWindow()
    : m_hWnd(CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr)) {}

CHostWindow::~CHostWindow() {
    if (m_hWnd) DestroyWindow(m_hWnd);
}
