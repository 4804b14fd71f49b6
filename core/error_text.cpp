/*
 * Turns an escaped exception into display text: both entry points share one helper, which gives
 * none for an Abort and otherwise descends to the innermost message and punctuates it. Their flag
 * picks an Error's detail over its message.
 */
#include "core/error_text.h"

#include "core/error.h"

namespace tv {
namespace {

QString ownMessage(const std::exception& e, bool detail) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return detail ? error->detail() : error->message();
    return QString::fromUtf8(e.what());
}

// Nothing in the program nests errors yet; the box's rule still shows a chain's innermost message.
QString innermostMessage(const std::exception_ptr& error, bool detail) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        QString inner;
        // rethrow_nested on an empty nested_ptr terminates, so look before rethrowing.
        const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
        if (nested && nested->nested_ptr())
            inner = innermostMessage(nested->nested_ptr(), detail);
        // A nested exception with an empty message leaves this level's own to be shown.
        return inner.isEmpty() ? ownMessage(e, detail) : inner;
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString withFullStop(QString text) {
    // Compared by code: "Stop!" stays as it is ("!" is U+0021), while "Why?" becomes "Why?." ("?"
    // is U+003F).
    if (!text.isEmpty() && text.back() > QChar(u'.'))
        text.append(u'.');
    return text;
}

std::optional<QString> errorText(std::exception_ptr error, bool detail) {
    try {
        // Tests the outermost exception only: an Abort nested in another error still yields its
        // text.
        std::rethrow_exception(error);
    } catch (const Abort&) {
        return std::nullopt;
    } catch (...) {
        return withFullStop(innermostMessage(std::current_exception(), detail));
    }
}

} // namespace

std::optional<QString> ErrorBoxText(std::exception_ptr error) {
    return errorText(std::move(error), false);
}

std::optional<QString> ErrorLineText(std::exception_ptr error) {
    return errorText(std::move(error), true);
}

} // namespace tv
