#include <ui/application.h>
#include <datamodules.h>
#include <globals.h>

#include <QTextStream>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setApplicationDisplayName(QStringLiteral("QuorvexERP(H0)资源管理系统"));
    OtherMsg.Starting = true;
    CreateDataModules(&app);
    OtherMsg.Starting = false;
    QTextStream(stdout) << QStringLiteral("QuorvexERP: 数据层已就绪, 窗口尚未建立。\n");
    DestroyDataModules();
    return 0;
}
