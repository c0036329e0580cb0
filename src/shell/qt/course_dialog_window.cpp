/*
 * Builds the course dialog's widgets from the control table and links them to the dialog logic in
 * both directions. m_widgets runs parallel to the table, so index i means the same control in
 * both, while m_byId finds a widget by id. The logic reads and changes the widgets through View;
 * clicks, arrow keys and tab changes reach its handlers through OnUserClicked and
 * OnUserTabChanged. LayOut measures the captions and places everything anew at construction,
 * before each showing and after a font change.
 */
#include "shell/qt/course_dialog_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <cstddef>
#include <utility>

#include "app/guarded_call.h"
#include "shell/qt/dialog_geometry.h"
#include "shell/qt/japanese_fonts.h"
#include "shell/qt/program_icon.h"
#include "shell/qt/qt_child.h"
#include "shell/qt/qt_text.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/dialog_layout.h"

namespace harukopier::shell::qt {
namespace {

using ui::ControlKind;

// A single-line field that the user cannot change (the course letter): it takes
// the focus where the template gives it a tab stop and shows it by its frame,
// but its text is not selected as if it were about to be typed over.
class ReadOnlyLineEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override {
        // QLineEdit's own handler selects the whole text when the focus arrives by Tab, so the
        // selection can be dropped only after it has run.
        QLineEdit::focusInEvent(event);
        deselect();
    }
};

// Controls of the other pages start hidden and appear when ShowControl is called for them.
bool StartsShown(ui::Page page) {
    return page == ui::Page::TopRow || page == ui::Page::Tabs;
}

// The room a caption needs inside its control, in the dialog's font.
int CaptionWidth(const QWidget& widget, ui::ControlKind kind, const QString& text) {
    if (text.isEmpty()) {
        return 0;
    }
    const QFontMetrics metrics(widget.font());
    const int textWidth = metrics.horizontalAdvance(text);
    const QStyle* style = widget.style();
    switch (kind) {
        case ControlKind::PushButton:
            // The margin counts on both sides: a 40-pixel caption with a 6-pixel margin needs 40 +
            // 2 * 6 = 52.
            return textWidth + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &widget);
        case ControlKind::CheckBox:
            // Box, gap and caption stand side by side: a 60-pixel caption with a 16-pixel box and
            // a 6-pixel gap needs 60 + 16 + 6 + 4 = 86.
            return textWidth + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &widget) +
                   style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &widget) + 4;
        case ControlKind::RadioButton:
            return textWidth + style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &widget) +
                   style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &widget) + 4;
        case ControlKind::GroupBox:
            return textWidth + 16;
        case ControlKind::StaticText:
            return textWidth + 2;
        // Edits, lists and the tab control do not show the table's text, so they ask for no room.
        default:
            return 0;
    }
}

}  // namespace

// The window as the view of CourseDialog: each control of the table is the widget
// made for its entry. Changes made here never come back as the user's clicks.
class CourseDialogWindow::View final : public ui::CourseDialogView {
public:
    // Runs in the window's initializer list, before any widget exists, so it may only keep the
    // reference.
    explicit View(CourseDialogWindow& window) : m_window(window) {}

    // Control gives nullptr for an unknown id, and this and the other setters then do nothing.
    void ShowControl(int id, bool shown) override {
        if (QWidget* widget = m_window.Control(id)) {
            widget->setVisible(shown);
        }
    }

    void EnableControl(int id, bool enabled) override {
        if (QWidget* widget = m_window.Control(id)) {
            widget->setEnabled(enabled);
        }
    }

    bool IsChecked(int id) const override {
        const auto* button = qobject_cast<const QAbstractButton*>(m_window.Control(id));
        return button != nullptr && button->isChecked();
    }

    // Only this one button changes: turning a radio on leaves the rest of its group as it was, so
    // the states of a settings file show exactly as set.
    void SetChecked(int id, bool checked) override {
        if (auto* button = qobject_cast<QAbstractButton*>(m_window.Control(id))) {
            const QSignalBlocker blocker(button);
            button->setChecked(checked);
            // The tab stop follows the radio that is on, and with the signals blocked nothing else
            // would move it.
            if (qobject_cast<QRadioButton*>(button) != nullptr) {
                m_window.UpdateRadioTabStops();
            }
        }
    }

    std::string Text(int id) const override {
        QWidget* widget = m_window.Control(id);
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            return ToUtf8(line->text());
        }
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
            // The widget keeps LF and the logic gets CRLF. A text "a", CRLF, "b" given to SetText
            // is held with LF and comes back here with CRLF, so the pair must stay matched.
            return ToUtf8(LfToCrLf(edit->toPlainText()));
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            return ToUtf8(label->text());
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            return ToUtf8(button->text());
        }
        // An unknown id and a control without text, such as a list, both give an empty string.
        return {};
    }

    void SetText(int id, std::string_view text) override {
        QWidget* widget = m_window.Control(id);
        const QString value = ToQString(text);
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->setText(value);
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
            edit->setPlainText(CrLfToLf(value));
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(value);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(value);
        }
    }

    void ResetList(int id) override {
        if (auto* list = qobject_cast<QComboBox*>(m_window.Control(id))) {
            list->clear();
        }
    }

    void AddListItem(int id, std::string_view item) override {
        if (auto* list = qobject_cast<QComboBox*>(m_window.Control(id))) {
            // QComboBox selects the first item added to an empty list; a dialog list
            // has no selection until one is made.
            const int selected = list->currentIndex();
            list->addItem(ToQString(item));
            // With an earlier selection, say index 2, the new item goes to the end and the
            // selection stays where it is.
            if (selected < 0) {
                list->setCurrentIndex(-1);
            }
        }
    }

    std::optional<int> ListSelection(int id) const override {
        const auto* list = qobject_cast<const QComboBox*>(m_window.Control(id));
        // Qt reports a list without a selection as index -1, which must not reach the logic as a
        // position.
        if (list == nullptr || list->currentIndex() < 0) {
            return std::nullopt;
        }
        return list->currentIndex();
    }

    void SetListSelection(int id, int index) override {
        if (auto* list = qobject_cast<QComboBox*>(m_window.Control(id))) {
            // CreateControl connects nothing to a list's signals, so no blocker is needed here;
            // index -1 clears the selection.
            list->setCurrentIndex(index);
        }
    }

    void SetFont(int id, std::string_view face, int points) override {
        if (QWidget* widget = m_window.Control(id)) {
            widget->setFont(ResolveFont(ToQString(face), points));
            // A new font changes the caption widths and the room for the course letter, so the
            // scale and all places are worked out again.
            m_window.LayOut();
        }
    }

    void AddTab(std::string_view title) override {
        // QTabWidget makes the first tab added the current one and signals it; unblocked, that
        // would reach the logic as the user's tab change. The page added is an empty widget, since
        // the controls are children of the window and lie above the tabs.
        const QSignalBlocker blocker(m_window.m_tabs);
        m_window.m_tabs->addTab(MakeChild<QWidget>(m_window.m_tabs), ToQString(title));
    }

    void SelectTab(int index) override {
        // currentChanged is emitted for changes made in code too, so without the blocker the logic
        // would be told of its own change.
        const QSignalBlocker blocker(m_window.m_tabs);
        m_window.m_tabs->setCurrentIndex(index);
    }

    void ShowProgramIcon() override { m_window.setWindowIcon(ProgramIcon()); }

    std::optional<std::vector<std::string>> PickFiles(std::string_view title) override {
        const std::optional<QStringList> files = m_window.m_boxes.PickFiles(&m_window, ToQString(title));
        // No answer stays distinct from an empty list: nullopt is passed on, while an empty list
        // becomes an empty vector.
        if (!files) {
            return std::nullopt;
        }
        std::vector<std::string> paths;
        paths.reserve(static_cast<std::size_t>(files->size()));
        for (const QString& file : *files) {
            paths.push_back(ToUtf8(file));
        }
        return paths;
    }

    std::optional<std::string> PickFolder(std::string_view title) override {
        const std::optional<QString> folder = m_window.m_boxes.PickFolder(&m_window, ToQString(title));
        if (!folder) {
            return std::nullopt;
        }
        return ToUtf8(*folder);
    }

    ui::BoxAnswer ShowMessageBox(const ui::MessageBoxRequest& request) override {
        return m_window.m_boxes.Message(&m_window, ToQString(request.caption), ToQString(request.text),
                                        request.buttons, request.icon);
    }

    // done() closes the window with this result without passing through reject(), so the cancel
    // handler is not run by it.
    void EndDialog(int result) override { m_window.done(result); }

private:
    CourseDialogWindow& m_window;
};

CourseDialogWindow::CourseDialogWindow(ModalBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_boxes(boxes), m_view(std::make_unique<View>(*this)) {
    // The template's "MS Shell Dlg" is a Gothic (sans) face; keep the desktop's size.
    m_dialogFont = ResolveFont(QStringLiteral("MS UI Gothic"), QApplication::font().pointSize());
    setFont(m_dialogFont);
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    for (const ui::ControlEntry& entry : ui::CourseDialogControls()) {
        QWidget* widget = CreateControl(entry);
        widget->setObjectName(QStringLiteral("control_%1").arg(entry.id));
        widget->setVisible(StartsShown(entry.page));
        // Every widget goes into m_widgets to keep its indexes equal to the table's. try_emplace
        // leaves an existing entry alone, so a repeated id keeps its first widget in m_byId.
        m_widgets.push_back(widget);
        m_byId.try_emplace(entry.id, widget);
    }
    // Stacking: the tab control at the bottom, frames above it, controls on top,
    // so a frame never takes a click meant for a control inside it.
    m_tabs->lower();
    const auto specs = ui::CourseDialogControls();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].kind == ControlKind::GroupBox) {
            m_widgets[i]->raise();
        }
    }
    // raise() puts a widget above all its siblings, so this pass has to follow the one for the
    // frames.
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].kind != ControlKind::GroupBox && specs[i].kind != ControlKind::TabControl) {
            m_widgets[i]->raise();
        }
    }
    // Needs a widget for every table entry, so it cannot run before the creating loop has ended.
    LayOut();
    UpdateRadioTabStops();
}

// Defined here because the header only declares View, and unique_ptr needs the complete type to
// delete it.
CourseDialogWindow::~CourseDialogWindow() = default;

ui::CourseDialogView& CourseDialogWindow::view() {
    return *m_view;
}

// Replaces all three handlers at once. An empty clicked or tabChanged is skipped, while an empty
// cancel lets reject() close the window itself.
void CourseDialogWindow::SetHandlers(Handlers handlers) {
    m_handlers = std::move(handlers);
}

QWidget* CourseDialogWindow::CreateControl(const ui::ControlEntry& entry) {
    const QString text = ToQString(entry.text);
    switch (entry.kind) {
        case ControlKind::PushButton: {
            auto* button = MakeChild<QPushButton>(text, this);
            if (entry.id == ui::id::kSaveButton) {
                button->setDefault(true);
            }
            // The id is captured by value, so the connection does not depend on the entry
            // reference after this call.
            connect(button, &QPushButton::clicked, this, [this, id = entry.id] { OnUserClicked(id); });
            return button;
        }
        case ControlKind::Edit: {
            if ((entry.style & ui::kStyleMultiLine) != 0) {
                auto* edit = MakeChild<QPlainTextEdit>(this);
                // setReadOnly sets the interaction flags itself, so it must come before the call
                // below that adds selection by keyboard.
                edit->setReadOnly((entry.style & ui::kStyleReadOnly) != 0);
                // A read-only list is still read with the keyboard: the caret shows
                // where the focus is, and the arrows scroll through long paths.
                edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);
                const auto policy =
                    (entry.style & ui::kStyleScrollBars) != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
                edit->setHorizontalScrollBarPolicy(policy);
                edit->setVerticalScrollBarPolicy(policy);
                return edit;
            }
            auto* edit = (entry.style & ui::kStyleReadOnly) != 0 ? MakeChild<ReadOnlyLineEdit>(this)
                                                                 : MakeChild<QLineEdit>(this);
            edit->setReadOnly((entry.style & ui::kStyleReadOnly) != 0);
            edit->setAlignment(Qt::AlignCenter);
            return edit;
        }
        case ControlKind::TabControl: {
            m_tabs = MakeChild<QTabWidget>(this);
            m_tabs->setFocusPolicy(Qt::StrongFocus);
            connect(m_tabs, &QTabWidget::currentChanged, this, &CourseDialogWindow::OnUserTabChanged);
            return m_tabs;
        }
        case ControlKind::StaticText: {
            auto* label = MakeChild<QLabel>(text, this);
            // Without this, QLabel would guess the format and could take a text that looks like
            // markup for rich text.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::CheckBox: {
            auto* check = MakeChild<QCheckBox>(text, this);
            // clicked, unlike toggled, is not emitted by setChecked, so it reports the user's
            // action and not a state set in code.
            connect(check, &QCheckBox::clicked, this, [this, id = entry.id] { OnUserClicked(id); });
            return check;
        }
        case ControlKind::RadioButton: {
            // Automatic radio buttons: a click turns this one on and the rest of its
            // group off (see OnUserClicked); Qt's own exclusivity would refuse the
            // states a settings file can hold (none on, or two on).
            auto* radio = MakeChild<QRadioButton>(text, this);
            radio->setAutoExclusive(false);
            radio->installEventFilter(this);  // arrow keys choose within the group
            m_radioGroups[entry.radioGroup].push_back(radio);
            connect(radio, &QRadioButton::clicked, this, [this, id = entry.id] { OnUserClicked(id); });
            return radio;
        }
        case ControlKind::GroupBox: {
            auto* frame = MakeChild<QGroupBox>(text, this);
            // Clicks pass through the frame to whatever lies beneath it, such as the tab control.
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            return frame;
        }
        case ControlKind::DropDownList: {
            auto* list = MakeChild<QComboBox>(this);
            list->setEditable(false);
            list->setMaxVisibleItems(12);
            return list;
        }
    }
    // A kind outside the cases still gets a plain widget, so m_widgets has no null entry for the
    // loops that use it by index.
    return MakeChild<QWidget>(this);
}

void CourseDialogWindow::LayOut() {
    const auto specs = ui::CourseDialogControls();
    std::vector<int> needed;
    needed.reserve(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        // Measures the table's text, not the widget's present one, so a caption changed through
        // SetText does not alter the scale.
        needed.push_back(CaptionWidth(*m_widgets[i], specs[i].kind, ToQString(specs[i].text)));
    }
    const double scale = ScaleToFit(specs, needed);

    // The letter field needs room for its letter in whatever font it was given.
    QSize letterNeed;
    // The field is measured with its own font, because SetFont can give it one that differs from
    // the dialog's.
    if (QWidget* field = Control(ui::id::kCourseLetterField)) {
        const QFontMetrics metrics(field->font());
        int widest = 0;
        for (const char letter : ui::kCourseLetterGlyphs) {
            // Taking the widest glyph keeps the size the same whichever letter is shown: widths of
            // 4, 9 and 12 pixels give 12.
            widest = std::max(widest, metrics.horizontalAdvance(QChar(QLatin1Char(letter))));
        }
        const ui::PixelSize room = ui::CourseLetterRoom(widest, metrics.height());
        letterNeed = QSize(room.width, room.height);
    }

    const DialogLayout layout = LayOutDialog(specs, ui::kCourseDialogTemplate, scale, letterNeed);
    for (std::size_t i = 0; i < specs.size(); ++i) {
        m_widgets[i]->setGeometry(layout.places[i]);
    }
    setFixedSize(layout.clientSize);
}

void CourseDialogWindow::showEvent(QShowEvent* event) {
    // Fonts or style metrics may have changed since the constructor, so the places are renewed
    // before the window appears.
    LayOut();
    QDialog::showEvent(event);
}

QWidget* CourseDialogWindow::Control(int id) const {
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// Searches by position because m_byId lacks the later widgets of a repeated id. 0 means that the
// widget belongs to no table entry.
int CourseDialogWindow::IdOf(const QWidget* widget) const {
    const auto specs = ui::CourseDialogControls();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (m_widgets[i] == widget) {
            return specs[i].id;
        }
    }
    return 0;
}

bool CourseDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* radio = qobject_cast<QRadioButton*>(watched);
    if (radio != nullptr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, so it is ignored; with Shift, Ctrl or Alt held
        // the key goes on to normal handling.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
                case Qt::Key_Up:
                case Qt::Key_Left:
                    // Returning true keeps the key from Qt's own arrow handling, even when the
                    // group has no other radio to move to.
                    MoveInRadioGroup(radio, false);
                    return true;
                case Qt::Key_Down:
                case Qt::Key_Right:
                    MoveInRadioGroup(radio, true);
                    return true;
                default:
                    break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// As a dialog's automatic radio buttons do: the arrow moves to the next radio of
// the group that can be used (round the end) and chooses it, as a click would.
void CourseDialogWindow::MoveInRadioGroup(QAbstractButton* from, bool forward) {
    const ui::ControlEntry* entry = ui::FindControl(IdOf(from));
    // Radios of group 0 do not move by arrow key.
    if (entry == nullptr || entry->radioGroup == 0) {
        return;
    }
    const std::vector<QAbstractButton*>& group = m_radioGroups[entry->radioGroup];
    const auto at = std::find(group.begin(), group.end(), from);
    if (at == group.end()) {
        return;
    }
    const std::size_t count = group.size();
    const auto start = static_cast<std::size_t>(at - group.begin());
    // Starting at 1 and stopping below count visits each other radio once. When none can be used,
    // focus and choice stay as they are.
    for (std::size_t step = 1; step < count; ++step) {
        // In a group of 3, forward from index 2 gives (2 + 1) % 3 = 0 and back from index 0 gives
        // (0 + 3 - 1) % 3 = 2. Adding count before subtracting keeps the unsigned value from
        // wrapping below zero.
        const std::size_t index = forward ? (start + step) % count : (start + count - step) % count;
        QAbstractButton* next = group[index];
        if (next->isEnabled() && next->isVisible()) {
            // The focus moves first, since the handler that OnUserClicked runs may open a box or
            // change what is shown.
            next->setFocus(Qt::OtherFocusReason);
            OnUserClicked(IdOf(next));
            return;
        }
    }
}

// Tab reaches a radio group once: at its chosen radio (the first one on, when a
// settings file turned on two), or at its first radio when none is on. The
// others still take the focus from a click or an arrow key.
void CourseDialogWindow::UpdateRadioTabStops() {
    for (const auto& [group, radios] : m_radioGroups) {
        const auto chosen = std::find_if(radios.begin(), radios.end(),
                                         [](const QAbstractButton* radio) { return radio->isChecked(); });
        // A group enters the map together with its first radio in CreateControl, so front() has an
        // element to return.
        const QAbstractButton* stop = chosen != radios.end() ? *chosen : radios.front();
        for (QAbstractButton* radio : radios) {
            radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }
}

// Both a mouse click and an arrow key end here; other kinds of control go straight to the handler.
void CourseDialogWindow::OnUserClicked(int id) {
    const ui::ControlEntry* entry = ui::FindControl(id);
    if (entry != nullptr && entry->kind == ControlKind::RadioButton) {
        auto* clicked = qobject_cast<QAbstractButton*>(Control(id));
        for (QAbstractButton* radio : m_radioGroups[entry->radioGroup]) {
            const QSignalBlocker blocker(radio);
            // With automatic exclusivity off, a click on a radio that was already on has just
            // turned it off; this turns it on again and the others off.
            radio->setChecked(radio == clicked);
        }
        UpdateRadioTabStops();
    }
    // Runs last, so a handler that reads the group through the view finds its final state.
    if (m_handlers.clicked) {
        app::GuardCall("コースの設定画面", [&] { m_handlers.clicked(id); });
    }
}

// AddTab and SelectTab block the signal that leads here, so their changes are not reported.
void CourseDialogWindow::OnUserTabChanged(int index) {
    if (m_handlers.tabChanged) {
        app::GuardCall("コースの設定画面", [&] { m_handlers.tabChanged(index); });
    }
}

// With a cancel handler set, the window does not close by itself: it stays open until the handler,
// or later logic, ends it through EndDialog.
void CourseDialogWindow::reject() {
    if (!m_handlers.cancel) {
        QDialog::reject();
        return;
    }
    app::GuardCall("コースの設定画面", [&] { m_handlers.cancel(); });
}

}  // namespace harukopier::shell::qt
