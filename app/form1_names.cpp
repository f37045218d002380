// The main window's add, delete/clear and import handlers.

#include "app/form1.h"

#include "platform/database.h"
#include "platform/dialogs.h"
#include "frame/errorbox.h"
#include "platform/filesystem.h"
#include "app/importer.h"
#include "namestore/namelistmodel.h"
#include "namestore/namestore.h"
#include "namestore/nametext.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "namestore/statements.h"

#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QRadioButton>
#include <QTreeView>

#include <algorithm>

namespace quillfen {

namespace {

QString tag(const QString &handler)
{
    return errorTag(QStringLiteral("Form1"), handler);
}

// Only spaces count, as the amount of an empty answer is judged.
bool blankAnswer(const QString &answer)
{
    for (QChar c : answer) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

QString selectedText(QTreeView *view, NameListModel &list)
{
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    if (selected.isEmpty())
        throw Failure(QStringLiteral("No name is selected in the list."));
    return list.text(selected.first().row() + 1);
}

// The rows a delete is about to remove, as the table stores them.
QStringList storedRows(DbConnection &connection, const char *select, const char *column, const QString *value = nullptr)
{
    DbRecordSet records;
    if (value) {
        // The delete matches the listed (proper-cased) text too; so must this.
        connection.defineFunction("propercase", ProperCase);
        records.open(select, connection, *value);
    } else {
        records.open(select, connection);
    }
    QStringList rows;
    bool null = false;
    while (!records.eof()) {
        const QString row = records.field(column, &null);
        // A null row holds no name: nothing to put back.
        if (!null)
            rows << row;
        records.moveNext();
    }
    records.close();
    return rows;
}

// The local files among dropped data; a folder is no name file.
QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            files << url.toLocalFile();
    }
    return files;
}

// Where the import dialog opens next time.
const QString kLastImportFolder = QStringLiteral("LastImportFolder");

const QString kOpenTitle = QStringLiteral("Load List(s) - Hold Ctrl to select multiple list files");
const QString kOpenFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");

} // namespace

void Form1::PushButton2_Click()
{
    addName(QStringLiteral("PushButton2_Click"), QStringLiteral("Input first name: "), ImportKind::FirstNames);
}

void Form1::PushButton5_Click()
{
    addName(QStringLiteral("PushButton5_Click"), QStringLiteral("Input last name: "), ImportKind::LastNames);
}

void Form1::addName(const QString &handler, const QString &prompt, ImportKind kind)
{
    Operation op(m_services, this, tag(handler));
    DbConnection connection;
    // A connection opens read-write: line 104 has nothing left to do.
    op.step(106, [&] { connection.open(m_services.databaseFile); });
    QString answer;
    op.step(108, [&] { answer = m_services.dialogs->inputBox(this, prompt, m_services.applicationTitle); });
    if (!blankAnswer(answer)) {
        // Passed as typed, cut to 50 characters, as a bound value: an
        // apostrophe is a character like any other.
        const NameSource source = selectedSource();
        if (source != NameSource::None) {
            op.step(source == NameSource::BuiltIn ? 114 : 118,
                    [&] { connection.execute(insertStatement(source, kind), cutName(answer)); });
        }
    }
    op.step(120, [&] {
        if (connection.state() != ObjectState::Closed)
            connection.close();
    });
    op.step(122, [&] { RefreshNameLists(); });
}

void Form1::PushButton4_Click()
{
    if (m_firstNames->count() == 0)
        return;
    using namespace statements;
    Operation op(m_services, this, tag(QStringLiteral("PushButton4_Click")));
    DbConnection connection;
    // A connection opens read-write: line 104 has nothing left to do.
    op.step(106, [&] { connection.open(m_services.databaseFile); });
    std::vector<Removed> removed;
    const auto deleteSelected = [&](int line, const char *statement, const char *stored, const char *column,
                                    const char *insert) {
        op.step(line, [&] {
            const QString name = selectedText(ListView1, *m_firstNames);
            QStringList rows = storedRows(connection, stored, column, &name);
            deleteListedName(connection, statement, name);
            removed.push_back({insert, std::move(rows)});
        });
    };
    if (Option9->isChecked()) {
        if (Option1->isChecked()) {
            deleteSelected(112, deleteBuiltInMaleFirstName, selectMatchingBuiltInMaleFirstNames, "Mfirst",
                           insertBuiltInMaleFirstName);
            deleteSelected(114, deleteBuiltInFemaleFirstName, selectMatchingBuiltInFemaleFirstNames, "Ffirst",
                           insertBuiltInFemaleFirstName);
        } else if (Option2->isChecked()) {
            deleteSelected(118, deleteBuiltInMaleFirstName, selectMatchingBuiltInMaleFirstNames, "Mfirst",
                           insertBuiltInMaleFirstName);
        } else if (Option3->isChecked()) {
            deleteSelected(122, deleteBuiltInFemaleFirstName, selectMatchingBuiltInFemaleFirstNames, "Ffirst",
                           insertBuiltInFemaleFirstName);
        }
    } else if (Option8->isChecked()) {
        op.step(126, [&] {
            QStringList rows = storedRows(connection, selectUserFirstNames, "firstname");
            connection.execute(deleteUserFirstNames);
            removed.push_back({insertUserFirstName, std::move(rows)});
        });
    }
    rememberRemoved(std::move(removed));
    op.step(128, [&] {
        if (connection.state() != ObjectState::Closed)
            connection.close();
    });
    op.step(130, [&] { RefreshNameLists(); });
}

void Form1::PushButton3_Click()
{
    if (m_lastNames->count() == 0)
        return;
    using namespace statements;
    Operation op(m_services, this, tag(QStringLiteral("PushButton3_Click")));
    DbConnection connection;
    // A connection opens read-write: line 104 has nothing left to do.
    op.step(106, [&] { connection.open(m_services.databaseFile); });
    std::vector<Removed> removed;
    if (Option9->isChecked()) {
        op.step(110, [&] {
            const QString name = selectedText(ListView2, *m_lastNames);
            QStringList rows = storedRows(connection, selectMatchingBuiltInLastNames, "Last", &name);
            deleteListedName(connection, deleteBuiltInLastName, name);
            removed.push_back({insertBuiltInLastName, std::move(rows)});
        });
    } else if (Option8->isChecked()) {
        op.step(114, [&] {
            QStringList rows = storedRows(connection, selectUserLastNames, "lastname");
            connection.execute(deleteUserLastNames);
            removed.push_back({insertUserLastName, std::move(rows)});
        });
    }
    rememberRemoved(std::move(removed));
    op.step(116, [&] {
        if (connection.state() != ObjectState::Closed)
            connection.close();
    });
    op.step(118, [&] { RefreshNameLists(); });
}

void Form1::rememberRemoved(std::vector<Removed> &&removed)
{
    // A click that removed nothing leaves the earlier removal to undo.
    const bool any = std::any_of(removed.begin(), removed.end(), [](const Removed &r) { return !r.names.isEmpty(); });
    if (any)
        m_removed = std::move(removed);
}

void Form1::UndoRemoval()
{
    if (m_removed.empty() || isBusy())
        return;
    Operation op(m_services, this, tag(QStringLiteral("UndoRemoval")));
    DbConnection connection;
    enterBusy();
    // All or nothing: a failure rolls the transaction back when the
    // connection closes, and the removal stays to be undone again.
    const bool restored = op.step(100, [&] { connection.open(m_services.databaseFile); }) && op.step(102, [&] {
        connection.begin();
        for (const Removed &table : m_removed) {
            for (const QString &name : table.names)
                connection.execute(table.insert, name);
        }
        connection.commit();
    });
    op.step(104, [&] {
        if (connection.state() != ObjectState::Closed)
            connection.close();
    });
    leaveBusy();
    if (!restored)
        return;
    // One level only.
    m_removed.clear();
    op.step(106, [&] { RefreshNameLists(); });
}

bool Form1::panelDropEvent(QWidget *panel, QEvent *event)
{
    const bool first = panel == Frame6;
    QPushButton *load = first ? PushButton6 : PushButton7;
    auto *drop = static_cast<QDropEvent *>(event);
    QStringList files = droppedFiles(drop->mimeData());
    if (files.isEmpty() || !load->isEnabled() || isBusy()) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) {
        // The import opens boxes of its own: it runs once the drop is done,
        // so the file manager is not kept waiting.
        QMetaObject::invokeMethod(
            this,
            [this, first, files = std::move(files)] {
                loadNames(first ? QStringLiteral("Frame6_DragDrop") : QStringLiteral("Frame5_DragDrop"),
                          first ? ImportKind::FirstNames : ImportKind::LastNames, &files);
            },
            Qt::QueuedConnection);
    }
    return true;
}

void Form1::PushButton6_Click()
{
    loadNames(QStringLiteral("PushButton6_Click"), ImportKind::FirstNames);
}

void Form1::PushButton7_Click()
{
    loadNames(QStringLiteral("PushButton7_Click"), ImportKind::LastNames);
}

void Form1::loadNames(const QString &handler, ImportKind kind, const QStringList *dropped)
{
    Operation op(m_services, this, tag(handler));
    QString chosen;
    // Dropped files are full paths, possibly from several folders: each is
    // imported as a single chosen file is.
    if (dropped)
        chosen = dropped->join(QChar(u'\0'));
    else
        op.step(108, [&] {
            // The dialog opens where the last import was made.
            QString lastFolder;
            try {
                lastFolder = Settings(*m_services.settings).text(kLastImportFolder, QString());
            } catch (const Failure &) {
            }
            chosen = m_services.dialogs->openFiles(this, kOpenTitle, kOpenFilter, lastFolder);
        });
    if (chosen.isEmpty())
        return;
    QStringList parts;
    op.step(112, [&] { parts = chosen.split(QChar(u'\0')); });
    try {
        const QString folder =
            parts.size() == 1 || dropped ? QFileInfo(parts.first()).absolutePath() : QDir::cleanPath(parts.value(0));
        Settings(*m_services.settings).setText(kLastImportFolder, folder);
    } catch (const Failure &) {
        // Only a convenience: the import goes on without it.
    }
    op.step(114, [&] { enterBusy(); });
    const NameSource source = selectedSource();
    if (parts.size() == 1 || dropped) {
        for (const QString &path : parts)
            op.step(120, [&] { FileToListview(m_services, this, path, kind, source); });
    } else if (parts.size() >= 2) {
        const QString folder = parts.first();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            QString path;
            op.step(130, [&] { path = folder + QLatin1Char('/') + parts.at(i); });
            op.step(132, [&] { path = CleanPath(path); });
            op.step(134, [&] { FileToListview(m_services, this, path, kind, source); });
        }
    }
    op.step(138, [&] { leaveBusy(); });
    op.step(140, [&] { RefreshNameLists(); });
}

} // namespace quillfen
