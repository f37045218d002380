// The real dialog adapter, driven unattended: each box is found once it is
// open, read, and answered from a zero-timer.

#include "frame/apptitle.h"
#include "platform/dialogs.h"
#include "frame/services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <qpa/qplatformwindow.h>

#include <functional>

using namespace quillfen;

namespace {

// The title the window system is given for a window: Qt appends the
// application display name, when one is set, to titles not ending with it.
struct ShownTitle : QPlatformWindow {
    // Subclasses QPlatformWindow only to reach its protected static formatWindowTitle, applied to
    // the title already set on the native window. The widget must have a window handle, which a
    // shown dialog has. The tests compare the result with the bare title, so they pass only when
    // nothing is appended after the em dash separator.
    static QString of(QWidget *window)
    {
        return formatWindowTitle(window->windowHandle()->title(), QStringLiteral(" \u2014 "));
    }
};

// Runs answer on the modal dialog of type T as soon as it is open. A dialog
// that never comes up fails the test instead of hanging it.
template <typename T> void whenOpen(std::function<void(T *)> answer, bool *seen)
{
    *seen = false;
    // The zero timer fires inside the event loop of the dialog call made right after whenOpen, so
    // whenOpen must be armed before that call. The lambda keeps the seen pointer, so the flag must
    // stay alive until the blocking call returns, as the tests' stack variables do.
    QTimer::singleShot(0, [answer, seen] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        // With no modal widget of type T, every visible top-level dialog is rejected so that the
        // blocking call returns. Seen stays false, and the QVERIFY(seen) that follows fails the
        // test instead of hanging it.
        if (!dialog) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *other = qobject_cast<QDialog *>(w); other && other->isVisible())
                    other->reject();
            }
            return;
        }
        *seen = true;
        // The answer must close the dialog by clicking, accepting or rejecting it; only then does
        // the blocking dialogs call return to the test.
        answer(dialog);
    });
}

} // namespace

// Each test arms whenOpen, calls the real QtDialogs adapter with no parent, then checks what the
// answer recorded while the box was open together with the value the adapter returned.
class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test, so each title check below is made with the application identity
    // already set.
    void initTestCase() { identifyApplication(QStringLiteral("test"), QStringLiteral("org.quillfen.Quillfen")); }

    // The icon is carried as an int holding a MessageIcon value. One row asks for a warning, and
    // two plain rows use different titles, so the shown title is checked to be passed through
    // unchanged.
    void messageBox_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("error box") << QStringLiteral("Application Error") << int(MessageIcon::Warning);
        QTest::newRow("application title") << kProductName << int(MessageIcon::None);
        QTest::newRow("any other title") << QStringLiteral("Help") << int(MessageIcon::None);
    }
    void messageBox()
    {
        QFETCH(QString, title);
        QFETCH(int, icon);
        QtDialogs dialogs;
        QString shownTitle, windowSystemTitle, text;
        QMessageBox::Icon shownIcon{};
        Qt::TextFormat format{};
        QList<QAbstractButton *> buttons;
        bool seen = false;
        whenOpen<QMessageBox>(
            [&](QMessageBox *box) {
                shownTitle = box->windowTitle();
                windowSystemTitle = ShownTitle::of(box);
                text = box->text();
                shownIcon = box->icon();
                format = box->textFormat();
                buttons = box->buttons();
                box->button(QMessageBox::Ok)->click();
            },
            &seen);
        // The text mixes CR LF with a bare CR pair and holds markup, to check how line ends are
        // rewritten and that tags are not rendered.
        dialogs.messageBox(nullptr, QStringLiteral("<b>1 < 2</b>\r\nin Tag at line 118\r\rPlease email"),
                           MessageIcon(icon), title);
        QVERIFY(seen);
        QCOMPARE(shownTitle, title);
        QCOMPARE(windowSystemTitle, title);
        QCOMPARE(text, QStringLiteral("<b>1 < 2</b>\nin Tag at line 118\n\nPlease email"));
        QCOMPARE(format, Qt::PlainText);
        // MessageIcon::Warning maps to QMessageBox::Warning and MessageIcon::None to NoIcon. The
        // single-button check after this confirms the box offers Ok alone.
        QCOMPARE(shownIcon, icon == int(MessageIcon::Warning) ? QMessageBox::Warning : QMessageBox::NoIcon);
        QCOMPARE(buttons.size(), 1);
    }

    // A box raised during a long operation shows the ordinary pointer; the
    // hourglass is back once it closes.
    void messageBoxDuringBusyState()
    {
        // The test's own wait cursor is pushed first. The box has to show an arrow while open and
        // leave the wait cursor in place once closed.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QtDialogs dialogs;
        int during = -1;
        bool seen = false;
        whenOpen<QMessageBox>(
            [&](QMessageBox *box) {
                // -1 stands for no override cursor at all, so a missing cursor cannot pass as an
                // arrow.
                during = QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1;
                box->button(QMessageBox::Ok)->click();
            },
            &seen);
        dialogs.messageBox(nullptr, QStringLiteral("File not found"), MessageIcon::None, kProductName);
        const QCursor *after = QGuiApplication::overrideCursor();
        const int afterShape = after ? int(after->shape()) : -1;
        // Pops only the test's own override. The final check that no override is left proves
        // messageBox popped every cursor it pushed.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(seen);
        QCOMPARE(during, int(Qt::ArrowCursor));
        QCOMPARE(afterShape, int(Qt::WaitCursor));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void inputBox()
    {
        QtDialogs dialogs;
        QString title, windowSystemTitle, label, before;
        bool seen = false;
        whenOpen<QInputDialog>(
            [&](QInputDialog *box) {
                title = box->windowTitle();
                windowSystemTitle = ShownTitle::of(box);
                label = box->labelText();
                before = box->textValue();
                // The spaces are kept in the typed value to show that inputBox returns the text
                // untrimmed.
                box->setTextValue(QStringLiteral(" Ann "));
                box->accept();
            },
            &seen);
        QCOMPARE(dialogs.inputBox(nullptr, QStringLiteral("Input first name: "), kProductName),
                 QStringLiteral(" Ann "));
        QVERIFY(seen);
        QCOMPARE(title, kProductName);
        QCOMPARE(windowSystemTitle, kProductName);
        QCOMPARE(label, QStringLiteral("Input first name: "));
        // The field starts empty: no default text is offered.
        QCOMPARE(before, QString());

        // Cancel gives the empty text, whatever was typed.
        whenOpen<QInputDialog>(
            [](QInputDialog *box) {
                box->setTextValue(QStringLiteral("Bob"));
                box->reject();
            },
            &seen);
        QCOMPARE(dialogs.inputBox(nullptr, QStringLiteral("Input last name: "), kProductName), QString());
        QVERIFY(seen);
    }

    // Three files are created, including one whose name has a space, so that quoted
    // multi-selection and single selection can both be driven through the same dialog.
    void openFiles()
    {
        QTemporaryDir dir;
        for (const char *name : {"a.txt", "b b.txt", "c.csv"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString title = QStringLiteral("Load List(s) - Hold Ctrl to select multiple list files");
        // The filter uses "Name|pattern|" pairs with a trailing bar. The checks below expect it
        // turned into Qt name filters, with "*.*" written as "*" and the first pair selected.
        const QString filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
        QtDialogs dialogs;
        QString shownTitle, windowSystemTitle, selectedFilter;
        QStringList filters;
        QFileDialog::FileMode mode{};
        QString startedIn;
        bool seen = false;
        // Arms whenOpen for the next openFiles call. typed is captured by value because choose
        // returns before the timer fires; everything else lives in openFiles and is captured by
        // reference.
        auto choose = [&](const QString &typed) {
            whenOpen<QFileDialog>(
                [&, typed](QFileDialog *dialog) {
                    shownTitle = dialog->windowTitle();
                    windowSystemTitle = ShownTitle::of(dialog);
                    filters = dialog->nameFilters();
                    selectedFilter = dialog->selectedNameFilter();
                    mode = dialog->fileMode();
                    // Read before moving the dialog, so the first call can check that the folder
                    // passed to openFiles was the one the dialog opened in.
                    startedIn = dialog->directory().canonicalPath();
                    // The typed names resolve in the temporary folder even when openFiles was
                    // given no starting folder.
                    dialog->setDirectory(dir.path());
                    if (typed.isEmpty()) {
                        dialog->reject();
                        return;
                    }
                    // Relies on the widget-based QFileDialog having a line edit with this object
                    // name. Quoted names separated by spaces select several files at once.
                    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
                    static_cast<QDialog *>(dialog)->accept();
                },
                &seen);
        };

        // Several files: the folder, then the bare names, NUL-separated.
        choose(QStringLiteral("\"a.txt\" \"b b.txt\""));
        const QString several = dialogs.openFiles(nullptr, title, filter, dir.path());
        QVERIFY(seen);
        QCOMPARE(startedIn, QDir(dir.path()).canonicalPath());
        QCOMPARE(shownTitle, title);
        QCOMPARE(windowSystemTitle, title);
        QCOMPARE(filters, (QStringList{QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")}));
        QCOMPARE(selectedFilter, QStringLiteral("Text Files (*.txt)"));
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        // The result has the folder, then each bare name, split at NUL characters. Paths are
        // compared canonically because the temporary folder path may differ from its resolved
        // form. Names are sorted because their order is not part of the contract.
        QStringList parts = several.split(QChar(u'\0'));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(QDir(parts.takeFirst()).canonicalPath(), QDir(dir.path()).canonicalPath());
        parts.sort();
        QCOMPARE(parts, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b b.txt")}));

        // One file: its full path alone.
        choose(QStringLiteral("c.csv"));
        const QString one = dialogs.openFiles(nullptr, title, filter, QString());
        QVERIFY(seen);
        // A single file comes back as one full path with no NUL separator.
        QVERIFY(!one.contains(QChar(u'\0')));
        QCOMPARE(QFileInfo(one).canonicalFilePath(),
                 QFileInfo(dir.filePath(QStringLiteral("c.csv"))).canonicalFilePath());

        // Cancel: the empty text.
        choose(QString());
        // Cancelling gives an empty string, not the folder.
        QCOMPARE(dialogs.openFiles(nullptr, title, filter, QString()), QString());
        QVERIFY(seen);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
