#pragma once

#include <QString>

namespace tv {

// What the system shows the user. The window supplies the real boxes; tests record calls.
class Notifier {
public:
    virtual ~Notifier() = default;
    // The modal message box; x = y = -1 centres it on the screen of the main window.
    virtual void showMessage(const QString& text, int x = -1, int y = -1) = 0;
    // The default error box, given the text already prepared for display.
    virtual void showError(const QString& text) = 0;
};

} // namespace tv
