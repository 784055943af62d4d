#include "shell/business/BLL_2.h"

#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

namespace {
const QString kWarnCaption = QStringLiteral("提示：");

void warn(QWidget* handle, const QString& text)
{
    Prompt::instance().message(handle, text, kWarnCaption, MB::OK | MB::ICONWARNING);
}
} // namespace

int MsgBox(QWidget* handle, const QString& text, const QString& caption, int flags)
{
    return Prompt::instance().message(handle, text, caption, flags);
}

int MsgBoxWithReason(QWidget* handle, const QString& text, const QString& reason,
                     const QString& caption, int flags)
{
    return MsgBox(handle, text + QStringLiteral("原因：") + reason, caption, flags);
}

bool CheckFilled(QWidget* handle, const QString& value, const QString& caption)
{
    if (!value.isEmpty())
        return false;
    warn(handle, QStringLiteral("请先填写[") + caption + QStringLiteral("]！"));
    return true;
}

bool CheckNotZero(QWidget* handle, const QString& caption, double value)
{
    if (value != 0)
        return false;
    warn(handle, QStringLiteral("[") + caption + QStringLiteral("]不能为零！"));
    return true;
}

bool WarnIf(QWidget* handle, bool condition, const QString& text)
{
    if (condition)
        warn(handle, text);
    return condition;
}

bool CheckInteger(QWidget* handle, const QString& text, const QString& caption, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok) {
        value = v;
        return true;
    }
    if (!caption.isEmpty())
        warn(handle, QStringLiteral("[") + caption + QStringLiteral("]不是合法的整数！"));
    return false;
}

bool CheckFloat(QWidget* handle, const QString& text, const QString& caption, double& value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok) {
        value = v;
        return true;
    }
    if (!caption.isEmpty())
        warn(handle, QStringLiteral("[") + caption + QStringLiteral("]不是合法的小数！"));
    return false;
}

QString IfThenStr(bool condition, const QString& a, const QString& b)
{
    return condition ? a : b;
}

QString WhereClause(const QString& condition)
{
    QString c = condition.trimmed();
    if (c.isEmpty())
        return QString();
    if (c.left(3).compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
        c = c.mid(3);
    return QStringLiteral(" where ") + c;
}

QString DateFuncSQL()
{
    if (FormDM)
        return FormDM->MainConnection.dialect().now();
    return Dialect::create(DBType)->now();
}
