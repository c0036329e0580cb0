/*
 * Fetches the COM functions from ole32.dll on first need into one table for the whole process,
 * through which ComScope, CreateComInstance and CoTaskDeleter make their calls.
 */
#include "shell/win32/com_library.h"

namespace harukopier::shell::win32 {

namespace {

template <typename Function>
bool Find(HMODULE library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
    return function != nullptr;
}

}  // namespace

const ComFunctions* Com() {
    // The first call settles the outcome: a failure is kept as null and not tried again, and a
    // table lacking even one function is not handed out.
    static const ComFunctions* const functions = []() -> const ComFunctions* {
        static ComFunctions found;
        HMODULE library = ::LoadLibraryW(L"ole32.dll");
        if (library == nullptr || !Find(library, "CoInitializeEx", found.initialize) ||
            !Find(library, "CoUninitialize", found.uninitialize) ||
            !Find(library, "CoCreateInstance", found.createInstance) ||
            !Find(library, "CoTaskMemFree", found.taskMemFree)) {
            return nullptr;
        }
        return &found;
    }();
    return functions;
}

ComScope::ComScope() {
    if (const ComFunctions* com = Com()) {
        m_result = com->initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    }
}

ComScope::~ComScope() {
    // S_FALSE, for a thread that already had COM, counts as success and needs its own
    // uninitialize; a failed start must not be balanced.
    if (SUCCEEDED(m_result)) {
        Com()->uninitialize();
    }
}

HRESULT CreateComInstance(REFCLSID type, REFIID interfaceId, void** object) {
    const ComFunctions* com = Com();
    return com != nullptr ? com->createInstance(type, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object)
                          : E_FAIL;
}

void CoTaskDeleter::operator()(void* memory) const {
    if (const ComFunctions* com = Com()) {
        com->taskMemFree(memory);
    }
}

}  // namespace harukopier::shell::win32
