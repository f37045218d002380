// The main window's add, delete/clear and import handlers.

#include "form1.h"

#include "database.h"
#include "dialogs.h"
#include "errorbox.h"
#include "filesystem.h"
#include "importer.h"
#include "namelistmodel.h"
#include "services.h"
#include "statements.h"

#include <QRadioButton>
#include <QTreeView>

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
    op.step(104, [&] { connection.setMode(3); });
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
    op.step(104, [&] { connection.setMode(3); });
    op.step(106, [&] { connection.open(m_services.databaseFile); });
    const auto deleteSelected = [&](int line, const char *statement) {
        op.step(line, [&] { deleteListedName(connection, statement, selectedText(ListView1, *m_firstNames)); });
    };
    if (Option9->isChecked()) {
        if (Option1->isChecked()) {
            deleteSelected(112, D1);
            deleteSelected(114, D2);
        } else if (Option2->isChecked()) {
            deleteSelected(118, D1);
        } else if (Option3->isChecked()) {
            deleteSelected(122, D2);
        }
    } else if (Option8->isChecked()) {
        op.step(126, [&] { connection.execute(D4); });
    }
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
    op.step(104, [&] { connection.setMode(3); });
    op.step(106, [&] { connection.open(m_services.databaseFile); });
    if (Option9->isChecked())
        op.step(110, [&] { deleteListedName(connection, D3, selectedText(ListView2, *m_lastNames)); });
    else if (Option8->isChecked())
        op.step(114, [&] { connection.execute(D5); });
    op.step(116, [&] {
        if (connection.state() != ObjectState::Closed)
            connection.close();
    });
    op.step(118, [&] { RefreshNameLists(); });
}

void Form1::PushButton6_Click()
{
    loadNames(QStringLiteral("PushButton6_Click"), ImportKind::FirstNames);
}

void Form1::PushButton7_Click()
{
    loadNames(QStringLiteral("PushButton7_Click"), ImportKind::LastNames);
}

void Form1::loadNames(const QString &handler, ImportKind kind)
{
    Operation op(m_services, this, tag(handler));
    QString chosen;
    op.step(108, [&] { chosen = m_services.dialogs->openFiles(this, kOpenTitle, kOpenFilter); });
    if (chosen.isEmpty())
        return;
    QStringList parts;
    op.step(112, [&] { parts = chosen.split(QChar(u'\0')); });
    op.step(114, [&] { enterBusy(); });
    const NameSource source = selectedSource();
    if (parts.size() == 1) {
        op.step(120, [&] { FileToListview(m_services, this, parts.first(), kind, source); });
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
