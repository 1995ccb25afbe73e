#pragma once
// The palette editor "Palette": a colour chart to pick colours from, a strip standing for the
// iteration counts 0..limit on which colour cursors are placed, dragged, recoloured, copied,
// pasted and deleted, a colour-shift cursor, a scale for the strip, stored palettes, random
// palettes and one step of undo. It edits a palette record and knows no document: the caller
// hands a palette in (SetColorBarsData, ColorBarShift->Position, SetPreferences), runs
// ShowModal, and on OK takes ColorBarShift->Position, ColorBarsDataReset, GetColorBarsData.
//
// The cursors exist twice: as TColorBar controls (which the user edits) and as the record
// FColorBarsData. They are brought into step only at given moments: record to controls
// (ColorBarsReset) at opening, loading, "Tout effacer", a change of scale and undo; controls to
// record (ColorBarsDataReset) at storing, a change of scale and when the caller takes the result.
#include "base/Color.h"
#include "palette/ColorBars.h"
#include "palette/StoredPatterns.h"
#include "paletteeditor/CursorStrip.h"
#include "paletteeditor/PatternLogic.h"
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TColorBar;
class TPaintBoxRanged;

enum TPatternEditMode { emNormal = 0, emEraser = 1, emColorShift = 2 };

class TPatternForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = hcPaletteEditor;
    // The colour of the selected-colour panel (and of cursors added by a click) before the
    // first pick in the chart.
    static constexpr TColor InitialSelectedColor = 0x00BB0099;

    explicit TPatternForm(QWidget* parent = nullptr);
    ~TPatternForm() override;

    // ---- Hand-over --------------------------------------------------------------------------
    // FColorBarsData := data, then ColorBarsReset.
    void SetColorBarsData(const TColorBarsData& data);
    void GetColorBarsData(TColorBarsData& data) const { data = FColorBarsData; }
    // The cursor width and the label settings, taken at the next opening.
    void SetPreferences(int barWidth, bool showRGB, bool showColorIndex);
    // FormActivate, then the modal run (through RunModal). Returns the modal result.
    int ShowModal();
    // What the dialog does as it opens.
    void FormActivate();

    // ---- Published operations ---------------------------------------------------------------
    void ColorBarsReset();
    void ColorBarsDataReset();
    TColorBar* NewColorBar(TColor color, int position);
    void DelColorBar(TColorBar* bar);
    void Select(TColorBar* bar);
    void Unselect();
    void ComboNothing();
    // Sorts the cursor controls by position, rebuilds the colour map from them and redraws the
    // map strip.
    void Interpolate();
    void GetStoredPatterns();
    void StoreThisPattern(const QString& name, const TColorBarsData& data);
    // Writes PaletteDir() + name + ".pal" (the folder made when missing); false when it cannot be written.
    bool SaveThisPattern(const QString& name, const TColorBarsData& data);

    // ---- Handlers ---------------------------------------------------------------------------
    void StorePatternButtonClick();
    // "Importer...": a GIMP palette or gradient chosen in a file dialog replaces the cursors
    // (palette/GimpPalette.h); a file that cannot be imported is named with its reason and
    // changes nothing. ImportFile does the same with a file already chosen.
    void ImportButtonClick();
    bool ImportFile(const QString& path);
    void PatternComboChange(int index);
    void SurpriseButtonClick();
    void Touteffacer1Click();
    void Coller1Click();
    void Copier1Click(TColorBar* bar);
    void Modifiercouleur1Click(TColorBar* bar);
    void Effacer1Click(TColorBar* bar);
    void UndoButtonClick();
    void NormalButtonClick();
    void EraserButtonClick();
    void ColorShiftButtonClick();
    void Button1Click();
    void Scale1ButtonClick();
    void ScaleSpinChange();
    void HelpButtonClick();
    void ColorsRangedMouseDown(QMouseEvent* event);
    void ColorsRangedMouseMove(QMouseEvent* event);
    void MapRangedMouseUp(QMouseEvent* event); // bound to the press, as the classic form had it
    void MapRangedMouseMove(QMouseEvent* event);
    void ColorBarMouseDown(TColorBar* bar, QMouseEvent* event);
    void ColorBarMouseMove(TColorBar* bar, QMouseEvent* event);
    void ColorBarMouseUp(TColorBar* bar, QMouseEvent* event);
    void ColorBarShiftMouseUp(TColorBar* bar, QMouseEvent* event);

    // ---- State --------------------------------------------------------------------------------
    const TColorMap& ColorMap() const { return *FColorMap; }
    int MaxIter() const { return FMaxIter; }
    TPatternEditMode EditMode() const { return FEditMode; }
    const QList<TColorBar*>& ColorBars() const { return FColorBars; }
    TColorBar* SelectedBar() const { return FSelectedBar; }
    TColor SelectedColor() const { return FSelectedColor; }
    const TColorBarsData& UndoData() const { return FUndoData; }
    const TStoredPatterns& Patterns() const { return FPatterns; }
    bool PatternsLoaded() const { return FPatternsLoaded; }
    int PasteX() const { return FPasteX; }
    int BarWidth() const { return FBarWidth; }
    const QImage& MapBitmap() const { return FMapBitmap; }
    // The cursor the cursor menu was last opened on.
    TColorBar* PopupBar() const;
    // Count at a pixel of the map strip and pixel of a count, at the strip's current scale.
    int CountAtPixel(int x) const;
    int PixelOfCount(int count) const;

    // Where random palettes draw from (a generator seeded from the clock at each use).
    std::function<TPatternRandom()> NewRandom = ClockSeededRandom;

    // Called whenever the edited colours change (the map was rebuilt or the shift cursor was
    // released): the caller may show them at once.
    std::function<void()> OnColorsChanged;

    // ---- Controls -----------------------------------------------------------------------------
    QGroupBox* GroupBox2;
    QFrame* Panel1;
    QLabel* Image1;
    TPaintBoxRanged* ColorsRanged;
    QFrame* SelectedColorPanel;
    QFrame* CurrentColorPanel;
    QLabel* SelectedLabel;
    QLabel* CurrentLabel;
    QToolButton* UndoButton;
    QToolButton* EraserButton;
    QToolButton* ColorShiftButton;
    QToolButton* NormalButton;
    QPushButton* Button1;
    QPushButton* Scale1Button;
    QSpinBox* ScaleSpin;
    QScrollArea* ScrollBox1;
    TCursorStrip* Panel4;
    QFrame* Panel9;
    TPaintBoxRanged* MapRanged;
    QFrame* Panel8;
    TColorBar* ColorBarShift;
    QWidget* Panel5;
    QLabel* IndexLabel;
    QGroupBox* GroupBox1;
    QComboBox* PatternCombo;
    QToolButton* SpeedButton2;
    QToolButton* SurpriseButton;
    QToolButton* SpeedButton1;
    // "Répéter la palette": the palette's option, shown in the map strip as the caller will see it.
    QCheckBox* RepeatCheck;
    QPushButton* ImportButton; // "Importer..."
    QFileDialog* ImportDialog = nullptr;
    QPushButton* Button3;
    QPushButton* Button2;
    QPushButton* HelpButton;

    QMenu* ColorBarPopupMenu;
    QAction* Copier1;
    QAction* Modifiercouleur1;
    QAction* Effacer1;
    QMenu* MapRangedPopupMenu;
    QAction* Coller1;
    QAction* Touteffacer1;

    // Delete: the selected cursor goes, as a click of the eraser on it removes it.
    void DeleteSelectedBar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The constructor's steps, in this order (PatternFormLayout.cpp).
    void BuildEditorBox();
    void BuildPatternsBox();
    void LayOutForm();
    void BuildMenus();
    void ConnectControls();

    void DrawMap(int fromX, int toX);
    void PaintMap();
    void ShowShiftCursor(bool show);
    void SaveUndo();
    void Undo();
    void PlaceShiftCursor();
    void ShowPanelColor(QFrame* panel, TColor color);
    TColor ChartColorAt(const QPoint& point) const;
    void NotifyColorsChanged();
    // Refuses a cursor beyond the palette's capacity, saying so. True when one may be added.
    bool RoomForCursor();
    std::vector<TColorBarRec> CursorList() const;

    std::unique_ptr<TColorMap> FColorMap;
    TColor FSelectedColor = InitialSelectedColor;
    int FMaxIter = 1;
    TStoredPatterns FPatterns;
    TColorBarsData FColorBarsData;
    TColorBarsData FUndoData;
    QList<TColorBar*> FColorBars;
    int FBarWidth = 10;
    bool FShowColorIndex = false;
    bool FShowRGB = true;
    bool FPatternsLoaded = false;
    TColorBar* FSelectedBar = nullptr;
    QImage FMapBitmap;
    int FPasteX = 0;
    TPatternEditMode FEditMode = emNormal;
    bool FUndoPending = false;
    QPointer<TColorBar> FPopupBar;
    QImage FChart; // the chart as shown (stretched to the colour field)
};

// The editor of the running program and its three dialogs, created once.
extern QPointer<TPatternForm> PatternForm;
// Creates the editor and its dialogs where they do not exist yet (owner: their parent).
void CreatePatternForms(QWidget* owner);
