// "Start Generating" and "Help" on the main window.

#include "app/form1.h"

#include "app/amount.h"
#include "platform/dialogs.h"
#include "frame/errorbox.h"
#include "results/form2.h"
#include "generator/generator.h"
#include "namestore/namelistmodel.h"
#include "results/resultsmodel.h"
#include "frame/services.h"

#include <QProgressBar>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QLineEdit>

namespace quillfen {

namespace {

// The help box: two carriage returns between the parts, no line feeds.
const QString kHelpText = QStringLiteral("You have two options for generating: ") + QStringLiteral("\r\r")
                          + QStringLiteral("1. You can generate from Marnek's List which contains my collection of "
                                           "first and last names.")
                          + QStringLiteral("\r\r")
                          + QStringLiteral("2. You can generate using your User List. In this case, names can be "
                                           "loaded from a text file or added one at a time.");

} // namespace

// Both refusals return before the busy state begins, leaving nothing to undo. The amount is read
// in the user's locale.
void Form1::PushButton1_Click()
{
    Operation op(m_services, this, errorTag(QStringLiteral("Form1"), QStringLiteral("PushButton1_Click")));
    const Amount amount = checkAmount(Text1->text());
    if (amount.verdict == Amount::Verdict::NotANumber) {
        m_services.dialogs->messageBox(this, QStringLiteral("How many does not appear to be a number."),
                                       MessageIcon::None, m_services.applicationTitle);
        return;
    }
    if (amount.verdict == Amount::Verdict::TooLarge) {
        m_services.dialogs->messageBox(this, QStringLiteral("You must select an amount less than one million."),
                                       MessageIcon::None, m_services.applicationTitle);
        return;
    }

    enterBusy();
    Form2 *results = nullptr;
    op.step(116, [&] {
        results = &form2();
        results->results().clear();
    });
    qint32 n = 0;
    // Rounds half to even: 2.5 gives 2, 3.5 gives 4.
    op.step(118, [&] { n = nameCount(amount.value); });

    const NamePart part = selectedPart();
    op.step(120, [&] {
        if (!results)
            throw Failure(QStringLiteral("Object variable or With block variable not set"));
        // A pool is prepared only after a list change has reset it; otherwise the one from the
        // previous run is reused.
        if (!m_firstPool)
            m_firstPool = preparedPool(m_firstNames->rows());
        if (!m_lastPool)
            m_lastPool = preparedPool(m_lastNames->rows());
        NameResults rows;
        // The first pool, the last pool and the chosen part are all handed over before any names
        // are drawn.
        rows.start(m_firstPool, m_lastPool, part);
        QElapsedTimer sincePaint;
        sincePaint.start();
        generateNames(*m_services.random, n, rows, *m_firstPool, *m_lastPool, [&](int percent) {
            // The run takes no input: the bar is painted at once, but at most
            // every 40 ms (and at the end), so that it costs next to nothing.
            if (percent < 100 && percent > 0 && sincePaint.elapsed() < 40)
                return;
            sincePaint.restart();
            ProgressBar1->setValue(percent);
            // A forced repaint is done only while the bar is visible, since the run keeps the
            // event loop from painting.
            if (ProgressBar1->isVisible())
                ProgressBar1->repaint();
        });
        // The finished rows are moved into the results window's model in one step.
        results->results().assign(std::move(rows));
    });

    op.step(146, [&] { leaveBusy(); });
    op.step(148, [&] {
        ProgressBar1->setValue(0);
        ProgressBar1->setFormat(QStringLiteral("Progress Bar"));
    });
    op.step(150, [&] {
        if (!results)
            throw Failure(QStringLiteral("Object variable or With block variable not set"));
        results->show();
    });
    // The main window hides once the results window has been shown.
    op.step(152, [&] { hide(); });
}

NamePart Form1::selectedPart() const
{
    if (Option4->isChecked())
        return NamePart::FirstAndLast;
    if (Option5->isChecked())
        return NamePart::FirstOnly;
    if (Option6->isChecked())
        return NamePart::LastOnly;
    // Returned when none of the three part options is checked.
    return NamePart::None;
}

void Form1::PushButton8_Click()
{
    showHelp(this);
}

void Form1::showHelp(QWidget *owner)
{
    // The owner is both the parent of any error box and of the help box. The tag still names
    // PushButton8_Click when the request comes from the results window.
    Operation op(m_services, owner, errorTag(QStringLiteral("Form1"), QStringLiteral("PushButton8_Click")));
    op.step(100,
            [&] { m_services.dialogs->messageBox(owner, kHelpText, MessageIcon::None, m_services.applicationTitle); });
}

} // namespace quillfen
