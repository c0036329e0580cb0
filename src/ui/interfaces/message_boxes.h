#pragma once
// The one message-box interface of the program: the main window and the course
// dialog both show their boxes through it. The front end shows the real box (on
// top of the window that asks, where it has one); tests answer in its place.

#include <string>

namespace harukopier::ui {

enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { Warning, Stop };
enum class BoxAnswer { Ok, Yes, No };

struct MessageBoxRequest {
    std::string caption;  // the application title
    std::string text;
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::Warning;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a modal message box and returns the button that closed it (a Yes/No
    // box closed otherwise answers No; an OK box answers Ok).
    virtual BoxAnswer ShowMessageBox(const MessageBoxRequest& request) = 0;
};

}  // namespace harukopier::ui
