// The organisation dialog of the submissions window, and the window's
// organise action: guards, the dialog through the prompter, the boxes in
// order and the tree it leaves.
#include "manifestation/manifestation_fixture.h"
#include "manifestation/submission_records.h"
#include "modules/manifestation/gui/OrganizeDialog.h"
#include "screens/OpenScreens.h"
#include "ui/screenshot.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

using namespace manifestation_fixture;
using namespace submission_records;

// The dialog tests drive the widgets directly and read the choice back through getArrangements,
// option and result. The window tests let the prompter's onDialog play the user: it receives the
// open dialog and returns its result, so the organise action runs through in a single call.
class tst_organize_dialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogLayoutAndDefaults()
    {
        // The arguments are the columns on offer, the parent and the columns already chosen. A
        // repeated column stays repeated in the offer, hence a count of 3, and the chosen ones
        // need not be on offer.
        OrganizeDialog d({"a", "b", "a"}, nullptr, {"x", "y"});
        QCOMPARE(d.windowTitle(), QStringLiteral("Organisation des soumissions"));
        QCOMPARE(d.btnAdd->text(), QStringLiteral("Ajouter \u279C"));
        QCOMPARE(d.btnRemove->text(), QStringLiteral("\u2B05 Retirer"));
        QCOMPARE(d.btnUp->text(), QStringLiteral("\u2191 Monter"));
        QCOMPARE(d.btnDown->text(), QStringLiteral("\u2193 Descendre"));
        QCOMPARE(d.btnValidate->text(), QStringLiteral("ORGANISER"));
        QCOMPARE(d.listAvailable->count(), 3);
        QCOMPARE(d.getArrangements(), (QStringList{"x", "y"}));
        QCOMPARE(d.listAvailable->dragDropMode(), QAbstractItemView::NoDragDrop);
        // Only the chosen list can be reordered by dragging, because its order is the order of the
        // folder levels; the offer is not a source for drags.
        QCOMPARE(d.listSelected->dragDropMode(), QAbstractItemView::InternalMove);
        const auto opts = d.getOptions();
        QCOMPARE(opts.size(), std::size_t(4));
        // Joining the keys checks their names and their order in one comparison: copy, pdf, excel,
        // csv.
        QCOMPARE(opts[0].first + opts[1].first + opts[2].first + opts[3].first,
                 QStringLiteral("copypdfexcelcsv"));
        QVERIFY(opts[0].second && !opts[1].second && !opts[2].second && !opts[3].second);
        QVERIFY(!saveScreenshot(&d, QStringLiteral("organize_dialog")).isEmpty());
    }

    // Part of a session in the dialog, step by step.
    void dialogActions()
    {
        // Has to exist before a button can raise a box, so that the warning is recorded instead of
        // waiting for a click.
        ScopedRecordingPrompter prompter;
        OrganizeDialog d({"a", "b", "c", "a"});
        // The button acts on the current row, so the row is set first. Row 3 is the second "a".
        auto pick = [&](int row) {
            d.listAvailable->setCurrentRow(row);
            d.btnAdd->click();
        };
        d.btnAdd->click(); // no current item
        d.btnRemove->click();
        d.btnUp->click();
        d.btnDown->click();
        QVERIFY(d.getArrangements().isEmpty());
        d.btnValidate->click(); // nothing chosen: warning, stays open
        QCOMPARE(prompter.kinds(), QStringList{"warning"});
        QCOMPARE(prompter.last().title, QStringLiteral("Organisation"));
        QCOMPARE(prompter.last().text, QStringLiteral("Veuillez sélectionner au moins un critère."));
        // A fresh dialog already has this result, so the check says that the empty choice was not
        // accepted, not that anyone cancelled.
        QCOMPARE(d.result(), int(QDialog::Rejected));

        pick(0), pick(1), pick(2), pick(3); // the repeated "a" is chosen once
        // The signal is sent directly in place of a real double click. "b" is already chosen, so
        // nothing may change.
        emit d.listAvailable->itemDoubleClicked(d.listAvailable->item(1));
        QCOMPARE(d.getArrangements(), (QStringList{"a", "b", "c"}));
        // Choosing copies a name and leaves the offer as it was; removing one later gives nothing
        // back either.
        QCOMPARE(d.listAvailable->count(), 4);
        d.listSelected->setCurrentRow(2);
        d.btnUp->click();
        QCOMPARE(d.getArrangements(), (QStringList{"a", "c", "b"}));
        // The moved item stays current, so pressing again moves the same one further.
        QCOMPARE(d.listSelected->currentRow(), 1);
        // Up on the first row and down on the last must both do nothing, so the order is the same
        // after the two clicks.
        d.listSelected->setCurrentRow(0);
        d.btnUp->click();
        d.listSelected->setCurrentRow(2);
        d.btnDown->click();
        QCOMPARE(d.getArrangements(), (QStringList{"a", "c", "b"}));
        d.listSelected->setCurrentRow(0);
        d.btnDown->click();
        QCOMPARE(d.getArrangements(), (QStringList{"c", "a", "b"}));
        QCOMPARE(d.listSelected->currentRow(), 1);
        // In the chosen list a double click removes the item, here "c".
        emit d.listSelected->itemDoubleClicked(d.listSelected->item(0));
        QCOMPARE(d.getArrangements(), (QStringList{"a", "b"}));
        QCOMPARE(d.listAvailable->count(), 4);
        d.chkCopy->setChecked(false);
        d.chkCsv->setChecked(true);
        QVERIFY(!d.option("copy") && d.option("csv") && !d.option("pdf"));
        d.btnValidate->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Still the single warning from the empty choice: the valid one was accepted without a
        // box.
        QCOMPARE(prompter.count("warning"), 1);

        // Even with a valid choice ready, cancelling gives Rejected.
        OrganizeDialog cancelled({"a"}, nullptr, {"a"});
        cancelled.btnCancel->click();
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    }

    // A drag within the chosen list, as the view does it through the model.
    void dialogDrag()
    {
        OrganizeDialog d({}, nullptr, {"a", "b", "c"});
        QAbstractItemModel *m = d.listSelected->model();
        // An internal move ends in the model's row move.
        QVERIFY(m->moveRows(QModelIndex(), 2, 1, QModelIndex(), 0));
        // Row 2 goes to position 0, so "c" comes first and the others shift down. getArrangements
        // has to read the list itself, since no button was involved that could have updated a
        // separate copy.
        QCOMPARE(d.getArrangements(), (QStringList{"c", "a", "b"}));
    }

    // The organise action: guards, the dialog through the prompter, the
    // boxes in order.
    void organizeAction()
    {
        Fixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.standin.errorString()));
        auto w = fx.window();
        // Nothing is loaded yet, so the action stops at its first guard and opens no dialog.
        w->f_organizeSubmissions();
        QCOMPARE(fx.prompter.kinds(), QStringList{"warning"});
        QCOMPARE(fx.prompter.last().title, QStringLiteral("ZYV"));

        Json reply = Json::object({{"action", true}, {"message", "ok"}});
        // Only the first submission has an empty submissionref. One is enough to block the whole
        // list: once it is filled in below, the dialog opens.
        reply["body"] =
            Json::array({sub({{"ID", 1}, {"submissionref", ""}, {"nom", "X"}, {"doc_resume", "a.pdf"}}),
                         sub({{"ID", 2}, {"nom", "Y"}, {"doc_resume", "b.pdf"}})});
        reply["db_options"] = Json::object();
        reply["default_options"] = Json::object();
        // The answer is queued before the load that will consume it.
        fx.answer(reply);
        w->f_loadSubmissions();
        fx.prompter.clear();
        w->f_organizeSubmissions();
        QCOMPARE(fx.prompter.last().title, QStringLiteral("Organisation"));
        QCOMPARE(
            fx.prompter.last().text,
            QStringLiteral("Soumissions non referencées\n\nProcedez d'abord au referencement des soumissions "
                           "dans la plateforme web avant d'organiser vos soumissions."));
        QVERIFY(fx.prompter.dialogTitles.isEmpty());

        w->currentSubmissions[0]["submissionref"] = "R1";
        // Only a.pdf is put in place. b.pdf stays missing and gives the one error in the final
        // count.
        QVERIFY(testsupport::writeFile(QDir(w->LOCALE_FOLDER_RESUMES).filePath("a.pdf"), "A"));
        // Rejected: nothing made, nothing shown.
        fx.prompter.clear();
        // No onDialog is set yet, so the prompter rejects the dialog.
        w->f_organizeSubmissions();
        QCOMPARE(fx.prompter.dialogTitles, QStringList{"Organisation des soumissions"});
        QVERIFY(fx.prompter.calls.isEmpty());
        QCOMPARE(QDir(w->LOCALE_FOLDER_RESUMES).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

        QStringList offered;
        fx.prompter.onDialog = [&](QDialog &d) {
            // The cast is unchecked and relies on the organise action opening no other kind of
            // dialog.
            auto &o = static_cast<OrganizeDialog &>(d);
            for (int i = 0; i < o.listAvailable->count(); ++i)
                offered << o.listAvailable->item(i)->text();
            o.chkCopy->setChecked(false);
            o.chkCsv->setChecked(true);
            o.chkPdf->setChecked(true);
            // Chooses the level by name, so the test does not depend on the position of the column
            // in the offer.
            o.f_addColumn(o.listAvailable->findItems("nom", Qt::MatchExactly).value(0));
            o.btnValidate->click();
            return o.result();
        };
        fx.prompter.clear();
        w->f_organizeSubmissions();
        // The names are gathered while the dialog is open and compared here, after the action has
        // returned.
        QVERIFY(offered.contains("id") && offered.contains("nom"));
        // Only the ticked list, then the counts.
        QCOMPARE(fx.prompter.kinds(), (QStringList{"information", "information", "information"}));
        QCOMPARE(fx.prompter.calls[0].title, QStringLiteral("Export"));
        // One file of each kind because only one folder received a document. The PDF is announced
        // before the CSV, and the counts come last.
        QCOMPARE(fx.prompter.calls[0].text, QStringLiteral("1 PDF(s) généré(s) avec succès."));
        QCOMPARE(fx.prompter.calls[1].text, QStringLiteral("1 fichier(s) CSV généré(s) avec succès."));
        QCOMPARE(fx.prompter.last().title, QStringLiteral("Organisation"));
        QCOMPARE(fx.prompter.last().text, QStringLiteral("1 fichiers organisés, 1 erreurs"));
        const QStringList works = QDir(w->LOCALE_FOLDER_RESUMES).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Exactly one work folder also confirms that the rejected attempt made none.
        QCOMPARE(works.size(), 1);
        // X is the nom of the first submission, used as the folder level. The document is there
        // even though chkCopy was cleared.
        QVERIFY(QFileInfo(QDir(w->LOCALE_FOLDER_RESUMES).filePath(works[0] + "/X/a.pdf")).isFile());
        QVERIFY(QFileInfo(QDir(w->LOCALE_FOLDER_RESUMES).filePath(works[0] + "/X/export.csv")).isFile());
        QVERIFY(QFileInfo(QDir(w->LOCALE_FOLDER_RESUMES).filePath(works[0] + "/X/export.pdf")).isFile());
        QVERIFY(!QFileInfo(QDir(w->LOCALE_FOLDER_RESUMES).filePath(works[0] + "/X/export.xlsx")).exists());

        // A work folder that cannot be made: one critical box, no final one.
        QVERIFY(testsupport::writeFile(QDir(fx.home.path()).filePath("plain"), "x"));
        // The folder is below a plain file and cannot exist. onDialog is still set and accepts
        // again, so the failure comes after the dialog, when the work folder is to be made.
        w->LOCALE_FOLDER_RESUMES = QDir(fx.home.path()).filePath("plain/RESUMES");
        fx.prompter.clear();
        w->f_organizeSubmissions();
        QCOMPARE(fx.prompter.kinds(), QStringList{"critical"});
        QCOMPARE(fx.prompter.last().title, QStringLiteral("Organisation"));
        QVERIFY(fx.prompter.last().text.contains(QDir::toNativeSeparators(w->LOCALE_FOLDER_RESUMES)));
    }

    // A logout as the copies start stops them: no document is copied, no
    // list written, no box shown, and the window goes.
    void logoutStopsTheCopies()
    {
        Fixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.standin.errorString()));
        Json reply = Json::object({{"action", true}, {"message", "ok"}});
        reply["body"] = Json::array();
        for (int i = 1; i <= 5; ++i)
            reply["body"].push_back(sub(
                {{"ID", i}, {"nom", "N" + std::to_string(i)}, {"doc_resume", std::to_string(i) + ".pdf"}}));
        reply["db_options"] = Json::object();
        reply["default_options"] = Json::object();
        fx.answer(reply);
        auto owned = fx.window();
        owned->f_loadSubmissions();
        QTemporaryDir here;
        owned->LOCALE_FOLDER_RESUMES = here.filePath(QStringLiteral("RESUMES"));
        QVERIFY(QDir().mkpath(owned->LOCALE_FOLDER_RESUMES));
        // All five documents really exist, so an empty work folder at the end means that the
        // copies were stopped and not that files were missing.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(testsupport::writeFile(
                QDir(owned->LOCALE_FOLDER_RESUMES).filePath(QStringLiteral("%1.pdf").arg(i)), "pdf"));
        OpenScreens screens;
        // Ownership leaves the smart pointer here, because closing the screens will also dispose
        // of the window and it must not be deleted twice.
        ManifestationWindow *w = owned.release();
        screens.adopt(w);
        // Becomes null by itself when the window is destroyed, which makes it possible to ask
        // about it later without touching freed memory.
        const QPointer<ManifestationWindow> alive(w);
        fx.prompter.onDialog = [&](QDialog &d) {
            auto &o = static_cast<OrganizeDialog &>(d);
            o.chkCsv->setChecked(true);
            o.f_addColumn(o.listAvailable->findItems("nom", Qt::MatchExactly).value(0));
            o.btnValidate->click();
            // Read before the screens are closed, so the answer does not depend on what closing
            // does to the dialog.
            const int result = o.result();
            // Happens while the organise action is still waiting for the dialog. The action then
            // resumes with an accepted dialog in a window that is already closing, so the window
            // has to outlive the rest of the call.
            screens.closeAll();
            return result;
        };
        fx.prompter.clear();
        w->f_organizeSubmissions();
        QCOMPARE(fx.prompter.kinds(), QStringList());
        const QDir resumes(here.filePath(QStringLiteral("RESUMES")));
        const QStringList works = resumes.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The work folder is still made, because the stop is noticed only when the submissions are
        // about to be handled.
        QCOMPARE(works.size(), 1);
        QCOMPARE(QDir(resumes.filePath(works[0])).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // The window is deleted later from the event loop, so the check is repeated while events
        // are processed instead of being made once.
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_MAIN(tst_organize_dialog)
#include "tst_organize_dialog.moc"
