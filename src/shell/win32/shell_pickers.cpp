/*
 * Asks the user for files or a folder through the shell's open dialog and returns UTF-8 paths.
 * Both pickers take the same way: enter COM, let MakePicker set up the dialog, show it, then turn
 * the chosen items into paths with FileSystemPath. A failure at any of these steps ends in
 * nullopt, just as a cancel does.
 */
#include "shell/win32/shell_pickers.h"

#include <shobjidl.h>

#include "platform/win32/wide_text.h"
#include "shell/win32/com_library.h"

namespace harukopier::shell::win32 {

using platform::win32::Utf8FromWide;
using platform::win32::WideFromUtf8;

namespace {

// A picker with its title and options; empty when the shell cannot make one.
bool MakePicker(ComPtr<IFileOpenDialog>& picker, std::string_view title, FILEOPENDIALOGOPTIONS extra) {
    if (FAILED(CreateComInstance(CLSID_FileOpenDialog, IID_IFileOpenDialog,
                                 reinterpret_cast<void**>(picker.Receive())))) {
        return false;
    }
    // SetOptions replaces the whole set, so the dialog's defaults are read first and kept.
    // FOS_NOCHANGEDIR keeps browsing from changing the process's current directory.
    FILEOPENDIALOGOPTIONS options = 0;
    picker->GetOptions(&options);
    picker->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | extra);
    picker->SetTitle(WideFromUtf8(title).c_str());
    return true;
}

std::optional<std::string> FileSystemPath(IShellItem* item) {
    wchar_t* raw = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &raw)) || raw == nullptr) {
        return std::nullopt;
    }
    // The shell allocated the text with the COM task allocator; the owner frees it once the UTF-8
    // copy is made.
    const CoTaskText path(raw);
    return Utf8FromWide(path.get());
}

}  // namespace

std::optional<std::vector<std::string>> PickFilesWithShell(HWND owner, std::string_view title) {
    // Declared first so that it ends last, after the COM pointers below have let go of their
    // objects.
    const ComScope com;  // only while the picker is open
    ComPtr<IFileOpenDialog> picker;
    // Show reports a cancel as a failed HRESULT, so it needs no case of its own.
    if (!MakePicker(picker, title, FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST) || FAILED(picker->Show(owner))) {
        return std::nullopt;
    }
    ComPtr<IShellItemArray> chosen;
    DWORD count = 0;
    if (FAILED(picker->GetResults(chosen.Receive())) || FAILED(chosen->GetCount(&count))) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (DWORD i = 0; i < count; ++i) {
        ComPtr<IShellItem> item;
        if (FAILED(chosen->GetItemAt(i, item.Receive()))) {
            return std::nullopt;
        }
        std::optional<std::string> path = FileSystemPath(item.get());
        // One item without a path drops the whole choice, so the caller does not get a partial
        // list.
        if (!path) {
            return std::nullopt;
        }
        paths.push_back(std::move(*path));
    }
    return paths;
}

std::optional<std::string> PickFolderWithShell(HWND owner, std::string_view title) {
    const ComScope com;  // only while the picker is open
    ComPtr<IFileOpenDialog> picker;
    if (!MakePicker(picker, title, FOS_PICKFOLDERS | FOS_PATHMUSTEXIST) || FAILED(picker->Show(owner))) {
        return std::nullopt;
    }
    ComPtr<IShellItem> item;
    if (FAILED(picker->GetResult(item.Receive()))) {
        return std::nullopt;
    }
    return FileSystemPath(item.get());
}

}  // namespace harukopier::shell::win32
