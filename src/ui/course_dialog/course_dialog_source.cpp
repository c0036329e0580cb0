// Choosing the source (files or one folder) and the destination folder, or
// letting the destination follow the source.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path_text.h"
#include "ui/course_dialog/control_ids.h"
#include "ui/course_dialog/course_dialog.h"
#include "ui/course_dialog/dialog_texts.h"
#include "ui/course_dialog/source_text.h"

namespace harukopier::ui {

// Only the two fields these handlers change are loaded, so that list choices
// made on the other pages since the last store exchange are kept.
void CourseDialog::ShowSourceAndDest() {
    m_view.SetText(id::kSourceList, m_source);
    m_view.SetText(id::kDestField, m_dest);
}

// A path that would come back from the settings file changed is not taken: the
// user hears which one and why, and nothing changes.
bool CourseDialog::RefusedAsUnstorable(std::string_view chosen, std::string_view stored, PathUse use) {
    const auto reason = UnstorableReason(stored, use);
    if (!reason) {
        return false;
    }
    std::string shown;
    for (const char c : chosen) {
        if (c == '\r' || c == '\n') {
            shown += text::kShownLineBreak;
        } else {
            shown += c;
        }
    }
    const std::string message =
        std::string(text::kUnstorablePath) + "\n「" + shown + "」\n" + std::string(*reason);
    (void)m_view.ShowMessage(message, MessageButtons::Ok);
    return true;
}

void CourseDialog::OnSourceKind() {
    m_source.clear();
    m_dest.clear();
    ShowSourceAndDest();
}

void CourseDialog::OnBrowseSource() {
    if (IsChecked(id::kFilesRadio)) {
        const auto files = m_view.PickFiles(text::kFilePickerTitle);
        if (!files) {
            return;
        }
        for (const std::string& path : *files) {
            if (RefusedAsUnstorable(path, path, PathUse::ListedFile)) {
                return;
            }
        }
        std::string list;
        for (std::size_t i = 0; i < files->size(); ++i) {
            const std::string& path = (*files)[i];
            m_sourceFolder = platform::FolderWithSeparator(path);
            list += path;
            if (i + 1 < files->size()) {
                list += kLineBreak;
            }
        }
        m_source = std::move(list);
    } else {
        auto folder = m_view.PickFolder(text::kFolderPickerTitle);
        if (!folder || folder->empty() || RefusedAsUnstorable(*folder, *folder, PathUse::SourceFolder)) {
            return;
        }
        m_source = std::move(*folder);
        m_sourceFolder = platform::FolderWithSeparator(m_source);
    }
    if (IsChecked(id::kSameAsSourceCheck)) {
        m_dest = m_sourceFolder;
    }
    ShowSourceAndDest();
}

void CourseDialog::OnBrowseDest() {
    auto folder = m_view.PickFolder(text::kFolderPickerTitle);
    if (!folder || folder->empty()) {
        return;
    }
    std::string dest = *folder;
    // A root such as C:\ or / already ends with its separator; a second one
    // would make a malformed path.
    if (!platform::IsPathSeparator(dest.back())) {
        dest += platform::kPathSeparator;
    }
    if (RefusedAsUnstorable(*folder, dest, PathUse::Destination)) {
        return;
    }
    m_dest = std::move(dest);
    ShowSourceAndDest();
}

void CourseDialog::OnSameAsSource() {
    if (IsChecked(id::kSameAsSourceCheck)) {
        m_view.EnableControl(id::kDestBrowse, false);
        DoDataExchange(Exchange::Store);
        if (!m_source.empty()) {
            m_dest = m_sourceFolder;
        } else {
            m_sourceFolder.clear();
            m_dest.clear();
        }
    } else {
        // The destination is parked, so that setting the check again brings it back.
        m_view.EnableControl(id::kDestBrowse, true);
        m_sourceFolder = m_dest;
        m_dest.clear();
    }
    ShowSourceAndDest();
}

}  // namespace harukopier::ui
