#pragma once

// Watching the events that reach an object, for tests that look at what happens before or at a
// given event.

#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

namespace tvtest {

// Counts the events that reach an object and match a test, and runs atFirst on the first of
// them, before the object handles it. It watches for as long as it lives.
class EventWatch : public QObject {
public:
    EventWatch(QObject* watched, std::function<bool(QEvent*)> matches,
               std::function<void()> atFirst = {})
        : matches_(std::move(matches)), atFirst_(std::move(atFirst)) {
        watched->installEventFilter(this);
    }
    // Events of one type.
    EventWatch(QObject* watched, QEvent::Type type, std::function<void()> atFirst = {})
        : EventWatch(
              watched, [type](QEvent* e) { return e->type() == type; }, std::move(atFirst)) {}

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (matches_(event) && count++ == 0 && atFirst_)
            atFirst_();
        return false;
    }

private:
    std::function<bool(QEvent*)> matches_;
    std::function<void()> atFirst_;
};

} // namespace tvtest
