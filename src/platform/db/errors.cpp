#include "errors.h"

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
    return QString();
}

QString failureReason(std::exception_ptr e)
{
    if (!e) return QString();
    try {
        std::rethrow_exception(e);
    } catch (const DbError &err) {
        return failureReason(err.failure());
    } catch (...) {
    }
    return QString();
}

QString withFailureReason(const QString &text, std::exception_ptr e)
{
    const QString reason = failureReason(e);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}
