// Choosing the source (files or one folder) and the destination folder, or
// letting the destination follow the source.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/path_text.h"
#include "ui/course_dialog/cinidia.h"
#include "ui/course_dialog/control_ids.h"
#include "ui/course_dialog/dialog_texts.h"
#include "ui/course_dialog/source_text.h"

namespace harukopier::ui {

// Only the two fields these handlers change are loaded, so that list choices
// made on the other pages since the last store exchange are kept.
void CInidia::ShowSourceAndDest() {
    ExchangeText(Exchange::Load, id::kSourceList, m_source);
    ExchangeText(Exchange::Load, id::kDestField, m_dest);
}

void CInidia::OnSourceKind() {
    m_source.clear();
    m_dest.clear();
    ShowSourceAndDest();
}

void CInidia::OnBrowseSource() {
    if (IsChecked(id::kFilesRadio)) {
        const auto files = m_view.PickFiles(text::kFilePickerTitle);
        if (!files) {
            return;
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
        if (!folder || folder->empty()) {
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

void CInidia::OnBrowseDest() {
    auto folder = m_view.PickFolder(text::kFolderPickerTitle);
    if (!folder || folder->empty()) {
        return;
    }
    m_dest = std::move(*folder);
    // A root such as C:\ or / already ends with its separator; a second one
    // would make a malformed path.
    if (!platform::IsPathSeparator(m_dest.back())) {
        m_dest += platform::kPathSeparator;
    }
    ShowSourceAndDest();
}

void CInidia::OnSameAsSource() {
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
