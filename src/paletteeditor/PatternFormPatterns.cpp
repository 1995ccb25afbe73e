// The palette editor's whole palettes: random palettes, the stored palettes (listed, stored,
// loaded) and the import of GIMP palettes and gradients.
#include "base/MessageService.h"
#include "base/Prefs.h"
#include "palette/GimpPalette.h"
#include "paletteeditor/PatternForm.h"
#include "paletteeditor/RandomPatternForm.h"
#include "paletteeditor/StorePatternForm.h"
#include "ui/FileDialogs.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

// ---- Random palette -----------------------------------------------------------------------------------

void TPatternForm::SurpriseButtonClick()
{
    // The dialog is made at first use and then reused. Its parent is the form's own parent, not
    // the form.
    if (!RandomPatternForm)
        RandomPatternForm = new TRandomPatternForm(parentWidget());
    if (RunModal(RandomPatternForm) != mrOk)
        return;
    // The undo copy is taken after the dialog is confirmed and before anything changes, so
    // cancelling leaves the earlier undo state alone.
    SaveUndo();
    const int n = RandomPatternForm->NColorBarsSpinEdit->value();
    // NewRandom, when set, supplies the generator, so a fixed seed can give repeatable palettes;
    // otherwise the clock seeds it.
    TPatternRandom random = NewRandom ? NewRandom() : ClockSeededRandom();
    // The record is emptied first and ColorBarsReset follows, the same order as in ImportFile,
    // before the new cursors are added one by one.
    ResetColorBarsData(FColorBarsData);
    ColorBarsReset();
    for (const TColorBarRec& cursor : RandomPalette(n, FMaxIter, random))
        NewColorBar(cursor.Color, cursor.Position);
    DrawMap(0, MapRanged->width() - 1);
    PaintMap();
    Interpolate();
}

// ---- Stored palettes ----------------------------------------------------------------------------------

void TPatternForm::GetStoredPatterns()
{
    // Only entries added by this reading go to the combo. This keeps each combo index equal to its
    // index in FPatterns, which PatternComboChange relies on.
    const int before = FPatterns.Count();
    FPatterns.ReadFolders(StoredPatternFolders());
    for (int i = before; i < FPatterns.Count(); ++i)
        PatternCombo->addItem(FPatterns.ItemText(i));
    // Qt makes the first item added to an empty combo the current one, although no palette has
    // been loaded from it.
    ComboNothing();
    FPatternsLoaded = true;
}

// List and combo grow together here, so the new entry has the same index in both.
void TPatternForm::StoreThisPattern(const QString& name, const TColorBarsData& data)
{
    FPatterns.Append(name, data);
    PatternCombo->addItem(FPatterns.ItemText(FPatterns.Count() - 1));
}

// A folder that cannot be created is not reported separately: writing the file then fails and the
// false result reaches the caller.
bool TPatternForm::SaveThisPattern(const QString& name, const TColorBarsData& data)
{
    // The store folder of a new user is made with the first palette stored.
    QDir().mkpath(PaletteDir());
    return WritePaletteFile(PatternFilePath(PaletteDir(), name), name, data, FMaxIter);
}

void TPatternForm::StorePatternButtonClick()
{
    if (!StorePatternForm)
        StorePatternForm = new TStorePatternForm(parentWidget());
    if (RunModal(StorePatternForm) == mrCancel)
        return;
    // This comes before the copy is taken, so the file and the list entry both hold the record as
    // it stands after the call.
    ColorBarsDataReset();
    const TColorBarsData copy = FColorBarsData;
    const QString name = StorePatternForm->NameEdit->text();
    QString message;
    // A rejected name ends the whole operation with its message; nothing has been written or
    // listed by then.
    if (!CheckPatternName(name, &message)) {
        MessageDlg(message, mtError, mbOK);
        return;
    }
    // The entry joins the list only with its file behind it.
    if (!SaveThisPattern(name, copy)) {
        MessageDlg(QStringLiteral("Ne peut écrire dans %1").arg(PatternFilePath(PaletteDir(), name)), mtError,
                   mbOK);
        return;
    }
    StoreThisPattern(name, copy);
    // The new entry is the last one. Selecting it from code does not emit activated, so the
    // palette is not loaded again.
    PatternCombo->setCurrentIndex(PatternCombo->count() - 1);
}

void TPatternForm::PatternComboChange(int index)
{
    // A combo without a selection has the index -1.
    if (index < 0 || index >= FPatterns.Count())
        return;
    // Fitting works on a copy, so the stored palette keeps its own MaxIter and can be fitted
    // afresh next time. The question is asked only when the two counts differ.
    TColorBarsData copy = FPatterns.At(index).Data;
    if (copy.MaxIter != FMaxIter)
        FitColorBarsData(copy, FMaxIter, AskFitPalette() == mrYes);
    SetColorBarsData(copy);
    Interpolate();
}

// ---- Import ------------------------------------------------------------------------------------------

void TPatternForm::ImportButtonClick()
{
    // The same dialog object serves later imports, so it is configured only once.
    if (!ImportDialog) {
        ImportDialog = new QFileDialog(this, QStringLiteral("Importer une palette"), QDir::currentPath());
        ImportDialog->setObjectName(QStringLiteral("ImportDialog"));
        ImportDialog->setOption(QFileDialog::DontUseNativeDialog, true);
        ImportDialog->setAcceptMode(QFileDialog::AcceptOpen);
        ImportDialog->setFileMode(QFileDialog::ExistingFile);
        ImportDialog->setNameFilters({GimpPalette::FileFilter, QStringLiteral("Tous fichiers (*.*)")});
        // The completion list closes with the dialog; "Aide" opens the editor's page.
        PrepareFileDialog(ImportDialog, HelpContext);
    }
    if (RunModal(ImportDialog) != mrOk)
        return;
    const QStringList files = ImportDialog->selectedFiles();
    if (!files.isEmpty())
        ImportFile(files.first());
}

bool TPatternForm::ImportFile(const QString& path)
{
    const TGimpImport imported = ImportGimpFile(path, FMaxIter);
    if (!imported.Ok) {
        // Both arguments go into one arg call, which replaces them together; a file name that
        // itself contains "%2" is thus left as it is.
        MessageDlg(QStringLiteral("La palette %1 n'a pas été importée.\r%2")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).fileName()), imported.Error),
                   mtError, mbOK);
        return false;
    }
    // A failed import has returned by now, so it touches neither the palette nor the undo copy.
    SaveUndo();
    // The cursors are the file's; the palette's options stay as they are.
    const TColorBarsData options = FColorBarsData;
    // RecordOfCursors starts from a reset record, so Repeat and Cycle would be lost without the
    // copy taken above.
    FColorBarsData = RecordOfCursors(imported.Cursors, FMaxIter);
    FColorBarsData.Repeat = options.Repeat;
    FColorBarsData.Cycle = options.Cycle;
    ColorBarsReset();
    // The imported palette is not an entry of the stored list, so none is shown as chosen.
    ComboNothing();
    Interpolate();
    return true;
}
