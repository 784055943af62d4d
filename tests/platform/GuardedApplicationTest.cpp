#include "platform/ui/qt/GuardedApplication.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/DbError.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// An error passing Qt's own frames loses what they hold at that moment (Qt is not written for
// exceptions): the price of catching it at the event loop, not a leak of the program. The leak
// check looks away while a test sends such errors through.
struct ErrorsThroughQt {
    ErrorsThroughQt() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~ErrorsThroughQt() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
};

// Critical lines of the error category, collected while a test runs.
QStringList g_logged;
void collectLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtCriticalMsg && context.category &&
        QLatin1String(context.category) == QLatin1String("optical.error"))
        g_logged << text;
}

class ThrowingWidget : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override {
        ++keys;
        throw DbError(QStringLiteral("数据集没有打开"));
    }
};

class GuardedApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dynamic_cast<GuardedApplication*>(qApp), nullptr);
        g_logged.clear();
        previous = qInstallMessageHandler(collectLog);
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    void expectShown(int index, const QString& text) {
        ASSERT_GT(prompt.count(), index);
        const ScriptedPrompt::Shown& s = prompt.shown().at(index);
        EXPECT_EQ(s.text, text);
        EXPECT_EQ(s.caption, QStringLiteral("提示："));
        EXPECT_EQ(s.icon, PromptIcon::Warning);
    }

    ScriptedPrompt prompt;
    QtMessageHandler previous = nullptr;
};

TEST_F(GuardedApplicationTest, AnErrorInAnEventHandlerIsShownLoggedAndTheProgramGoesOn) {
    const ErrorsThroughQt throughQt;
    ThrowingWidget w;
    w.show();
    QTest::keyClick(&w, Qt::Key_Plus);
    expectShown(0, QStringLiteral("数据集没有打开"));
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_TRUE(g_logged.first().contains(QStringLiteral("数据集没有打开")));

    // The same window keeps taking events, and each error is told again.
    QTest::keyClick(&w, Qt::Key_Plus);
    EXPECT_EQ(w.keys, 2);
    EXPECT_EQ(prompt.count(), 2);
    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(GuardedApplicationTest, QueuedCallsAndTimersAreGuardedToo) {
    QObject target;
    bool after = false;
    QMetaObject::invokeMethod(
        &target, [] { throw std::runtime_error("队列中的错误"); }, Qt::QueuedConnection);
    QTimer::singleShot(0, &target, [] { throw DbError(QStringLiteral("定时器中的错误")); });
    QTimer::singleShot(0, &target, [] { throw 42; });
    QMetaObject::invokeMethod(
        &target, [&after] { after = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(after, 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.texts(),
              (QStringList{QStringLiteral("队列中的错误"), QStringLiteral("定时器中的错误"),
                           QStringLiteral("未知错误")}));
    EXPECT_EQ(g_logged.size(), 3);
}

// The programs' main() reports a failed start-up this way before ending with an error code.
TEST_F(GuardedApplicationTest, AStartUpFailureIsShownAndLogged) {
    try {
        throw DbError(QStringLiteral("帐套注册表已损坏"));
    } catch (...) {
        GuardedApplication::reportCurrentError(QStringLiteral("start-up"));
    }
    expectShown(0, QStringLiteral("帐套注册表已损坏"));
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_TRUE(g_logged.first().startsWith(QStringLiteral("start-up")));
}

TEST_F(GuardedApplicationTest, AFailedCellEditIsReportedAndTheGridStaysUsable) {
    const ErrorsThroughQt throughQt;
    ScratchDatabase db(Engine::Sqlite);
    Connection conn;
    conn.open(db.params());
    conn.exec(
        QStringLiteral("create table T(BM varchar(10) not null primary key, MC varchar(20))"));
    conn.exec(QStringLiteral("insert into T values('a','甲')"));
    Dataset ds(&conn);
    ds.open(QStringLiteral("select * from T"));
    ds.onFieldChange = [](Dataset&, const QString&) {
        throw DbError(QStringLiteral("字段不能修改"));
    };
    DatasetModel model(&ds);
    QTableView view;
    view.setModel(&model);
    view.show();
    const QModelIndex cell = model.index(0, 1);
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("z"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate hands the text over in a queued call.
    QCoreApplication::processEvents();
    expectShown(0, QStringLiteral("字段不能修改"));
    // The grid still answers and the dataset can be read and edited on.
    ds.onFieldChange = nullptr;
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("b")));
    EXPECT_EQ(ds.valueAt(0, QStringLiteral("BM")).toString(), QStringLiteral("b"));
}

} // namespace
