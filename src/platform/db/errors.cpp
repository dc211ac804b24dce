/*
 * Turns a failed operation into the one-line reason a clerk can act on. A database error whose
 * kind is known gets the program's fixed words for it; any other database refusal falls back to
 * the engine's own message, then to the error's text; any other std::exception gives its what()
 * text. failureOf and withFailureReason work from the same exception_ptr, so one captured
 * exception can be asked for both its kind and its text.
 */
#include "errors.h"

#include <QStringList>

QString failureReason(DbFailure failure)
{
    switch (failure) {
    case DbFailure::Duplicate: return QStringLiteral("该代号已经存在，请换一个代号。");
    case DbFailure::Stale: return QStringLiteral("另一台工作站已经修改或删除了这笔资料，请重新查询后再做。");
    case DbFailure::DiskFull: return QStringLiteral("磁盘已满，请通知管理员清出空间后再存。");
    case DbFailure::Unreachable: return QStringLiteral("无法连接服务器，请检查网络或通知管理员。");
    case DbFailure::Locked: return QStringLiteral("另一台工作站正在使用这笔资料，请稍后再试。");
    case DbFailure::Other: break;
    }
    // Other, and any value the switch does not name, gives an empty reason; the exception_ptr
    // overload reads that as "no words of its own".
    return QString();
}

namespace {

// The first line that says anything, its blanks trimmed.
QString oneLine(const QString &text)
{
    // Splitting on '\n' and trimming also drops a trailing '\r', so "\n  ERROR: x\r\nDETAIL" gives
    // "ERROR: x".
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty()) return l.trimmed();
    return QString();
}

} // namespace

QString failureReason(std::exception_ptr e)
{
    if (!e) return QString();
    try {
        // Rethrowing is the only way to learn an exception_ptr's type. The order of the handlers
        // matters: DbError and SilentAbort both derive from std::exception and would otherwise be
        // caught as plain errors.
        std::rethrow_exception(e);
    } catch (const DbError &err) {
        const QString known = failureReason(err.failure());
        if (!known.isEmpty()) return known;
        // a trigger, a constraint or any other refusal: the engine's own words
        const QString engine = oneLine(err.engineMessage());
        return engine.isEmpty() ? oneLine(err.text()) : engine;
    } catch (const SilentAbort &) {
    } catch (const std::exception &err) {
        return oneLine(QString::fromUtf8(err.what()));
    } catch (...) {
    }
    return QString();
}

DbFailure failureOf(std::exception_ptr e)
{
    if (!e) return DbFailure::Other;
    try {
        std::rethrow_exception(e);
    } catch (const DbError &err) {
        return err.failure();
    } catch (...) {
    }
    return DbFailure::Other;
}

QString withFailureReason(const QString &text, std::exception_ptr e)
{
    const QString reason = failureReason(e);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}
