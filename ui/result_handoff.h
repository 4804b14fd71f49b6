#pragma once

#include "core/line_list.h"
#include "core/notifier.h"

namespace tv {

class EditorPane;

// A parse works on its own copy of the script, and its result pane takes the result once: at
// the end, or, when the parse fails, as far as it got, before the user sees any box. Filling a
// pane redraws all of it, so handing it every rewritten line would make a long uses section
// quadratic.
//
// It is also the notifier the store shows its boxes through: a box raised inside a parse first
// hands over the lines rewritten so far.
class ResultHandoff : public Notifier {
public:
    explicit ResultHandoff(Notifier& boxes) : boxes_(boxes) {}

    void showMessage(const QString& text, int x = -1, int y = -1) override;
    void showError(const QString& text) override;

    // One parse into pane, starting from text; hands its lines to the pane when it ends, by
    // return or by an error.
    class Parse {
    public:
        Parse(ResultHandoff& handoff, EditorPane* pane, const QString& text);
        ~Parse();
        Parse(const Parse&) = delete;
        Parse& operator=(const Parse&) = delete;

        LineList& lines() { return lines_; }

    private:
        friend class ResultHandoff;
        void handOver();

        ResultHandoff& handoff_;
        EditorPane* pane_;
        LineList lines_;
    };

private:
    void handOver();

    Notifier& boxes_;
    Parse* running_ = nullptr;
};

} // namespace tv
