#include "paletteeditor/PatternForm.h"

#include "base/MessageService.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "palette/ColorMapRules.h"
#include "palette/GimpPalette.h"
#include "paletteeditor/ColorBar.h"
#include "paletteeditor/CursorStrip.h"
#include "paletteeditor/PatternGlyphs.h"
#include "paletteeditor/RGBEditForm.h"
#include "paletteeditor/RandomPatternForm.h"
#include "paletteeditor/StorePatternForm.h"
#include "ui/DialogParts.h"
#include "ui/FileDialogs.h"
#include "ui/Help.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

QPointer<TPatternForm> PatternForm;

void CreatePatternForms(QWidget* owner)
{
    if (!RGBEditForm)
        RGBEditForm = new TRGBEditForm(owner);
    if (!RandomPatternForm)
        RandomPatternForm = new TRandomPatternForm(owner);
    if (!StorePatternForm)
        StorePatternForm = new TStorePatternForm(owner);
    if (!PatternForm)
        PatternForm = new TPatternForm(owner);
}

namespace {

// The scale spin's range: the strip stays between a few dozen pixels and a width a bitmap can
// hold comfortably.
constexpr int MinScale = -15, MaxScale = 35;

QToolButton* SpeedButton(QWidget* parent, const char* name, TPatternGlyph glyph, const QString& hint)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setFixedSize(24, 24);
    button->setIcon(MakePatternGlyph(glyph));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QSize size,
                    int helpContext = 0)
{
    auto* button = Named(new QPushButton(caption, parent), name, helpContext);
    button->setFixedSize(size);
    button->setAutoDefault(false);
    return button;
}

QFrame* ColorPanel(QWidget* parent, const char* name, QSize size, const QString& hint)
{
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedSize(size);
    panel->setAutoFillBackground(true);
    panel->setToolTip(hint);
    return panel;
}

// A box layout without spacing of its own: the gaps are given where they are.
template <class Box> Box* TightBox()
{
    auto* box = new Box;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

// A group box's layout, its content starting at the given distances from the box's own edges
// (the style draws the title and the frame within the box's contents margins).
void SetBoxMargins(QGroupBox* box, QLayout* layout, int left, int top, int right, int bottom)
{
    const QMargins frame = box->contentsMargins();
    layout->setContentsMargins(std::max(0, left - frame.left()), std::max(0, top - frame.top()),
                               std::max(0, right - frame.right()), std::max(0, bottom - frame.bottom()));
}

} // namespace

// ---- Creation ------------------------------------------------------------------------------------

TPatternForm::TPatternForm(QWidget* parent) : QDialog(parent), FColorMap(std::make_unique<TColorMap>())
{
    setObjectName(QStringLiteral("PatternForm"));
    setWindowTitle(QStringLiteral("Palette"));
    SetHelpContext(this, HelpContext);
    setFixedSize(361, 376);
    // Title bar with the system menu, minimise, maximise, close and help buttons.
    setWindowFlags(DialogFrameFlags | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
    FColorMap->fill(0);
    ResetColorBarsData(FColorBarsData);
    ResetColorBarsData(FUndoData);

    // ---- "Editeur" ----
    GroupBox2 = Named(new QGroupBox(QStringLiteral("Editeur"), this), "GroupBox2");
    GroupBox2->setFixedSize(345, 241);

    Panel1 = Named(new QFrame(GroupBox2), "Panel1", hcPaletteColorField);
    Panel1->setFixedSize(192, 97);
    Image1 = Named(new QLabel(Panel1), "Image1");
    Image1->setFixedSize(192, 73);
    // The chart is made at the size it is shown: the colours picked are exactly the ones drawn.
    FChart = MakeColorChart(192, 73);
    Image1->setPixmap(QPixmap::fromImage(FChart));
    ColorsRanged = Named(new TPaintBoxRanged(Panel1), "ColorsRanged");
    ColorsRanged->setFixedSize(192, 73);
    ColorsRanged->setCursor(Qt::CrossCursor);
    SelectedColorPanel =
        ColorPanel(Panel1, "SelectedColorPanel", QSize(105, 24), QString::fromUtf8("Couleur selectionnée"));
    CurrentColorPanel =
        ColorPanel(Panel1, "CurrentColorPanel", QSize(87, 24), QStringLiteral("Couleur sous le curseur"));
    ShowPanelColor(SelectedColorPanel, FSelectedColor);
    ShowPanelColor(CurrentColorPanel, 0x00FF0000); // pure blue
    // The chart with the picking surface over it, the two colour panels under them.
    auto* field = new QGridLayout(Panel1);
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(0);
    field->addWidget(Image1, 0, 0, 1, 2);
    field->addWidget(ColorsRanged, 0, 0, 1, 2);
    field->addWidget(SelectedColorPanel, 1, 0);
    field->addWidget(CurrentColorPanel, 1, 1);

    SelectedLabel = Named(new QLabel(GroupBox2), "SelectedLabel");
    SelectedLabel->setFixedSize(104, 16);
    SelectedLabel->setAlignment(Qt::AlignCenter);
    CurrentLabel = Named(new QLabel(GroupBox2), "CurrentLabel");
    CurrentLabel->setFixedSize(89, 16);
    CurrentLabel->setAlignment(Qt::AlignCenter);

    UndoButton = SpeedButton(GroupBox2, "UndoButton", TPatternGlyph::Undo,
                             QString::fromUtf8("Annuler la dernière modification"));
    UndoButton->setEnabled(false);
    EraserButton = SpeedButton(GroupBox2, "EraserButton", TPatternGlyph::Eraser,
                               QStringLiteral("Gomme : un clic sur un curseur le supprime"));
    ColorShiftButton = SpeedButton(GroupBox2, "ColorShiftButton", TPatternGlyph::ColorShift,
                                   QStringLiteral("Décalage des couleurs"));
    NormalButton = SpeedButton(GroupBox2, "NormalButton", TPatternGlyph::Normal,
                               QStringLiteral("Placer et déplacer les curseurs"));
    for (QToolButton* b : {EraserButton, ColorShiftButton, NormalButton}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    NormalButton->setChecked(true);

    Button1 = Button(GroupBox2, "Button1", QStringLiteral("0"), QSize(25, 25), hcPaletteScaleZero);
    Button1->setToolTip(QStringLiteral("Bande à la largeur de la fenêtre"));
    Scale1Button = Button(GroupBox2, "Scale1Button", QStringLiteral("1:1"), QSize(25, 25), hcPaletteScaleOne);
    Scale1Button->setToolTip(QStringLiteral("Un pixel par itération"));
    ScaleSpin = Named(new QSpinBox(GroupBox2), "ScaleSpin", hcPaletteScaleSpin);
    ScaleSpin->setFixedSize(62, 26);
    ScaleSpin->setRange(MinScale, MaxScale);
    ScaleSpin->setValue(0);
    ScaleSpin->setToolTip(QStringLiteral("Echelle de la bande"));
    ScaleSpin->installEventFilter(this);

    ScrollBox1 = Named(new QScrollArea(GroupBox2), "ScrollBox1");
    ScrollBox1->setFixedSize(328, 91);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Panel4 = new TCursorStrip;
    Panel9 = Panel4->MapPanel;
    MapRanged = Panel4->MapRanged;
    MapRanged->OnPaint = [this](QPainter& painter) { painter.drawImage(0, 0, FMapBitmap); };
    Panel8 = Panel4->CursorPanel;
    ColorBarShift = Panel4->ShiftCursor;
    Panel5 = Panel4->IndexPanel;
    IndexLabel = Panel4->IndexLabel;
    Panel4->SetStripWidth(ScrollBox1->width());
    ScrollBox1->setWidget(Panel4);
    MapRanged->SetWindow(0, 1, FMaxIter, 0);

    // The colour field over its two labels on the left; on the right the tools, and under them
    // the scale; the strip across the box at the bottom.
    auto* labels = TightBox<QHBoxLayout>();
    labels->addWidget(SelectedLabel);
    labels->addSpacing(-1); // the labels overlap by a pixel, as the "0" and "1:1" buttons do
    labels->addWidget(CurrentLabel);
    labels->addStretch();
    auto* colorField = TightBox<QVBoxLayout>();
    colorField->addSpacing(1);
    colorField->addWidget(Panel1);
    colorField->addSpacing(1);
    colorField->addLayout(labels);
    colorField->addStretch();
    auto* tools = TightBox<QHBoxLayout>();
    tools->addWidget(UndoButton);
    tools->addSpacing(8);
    tools->addWidget(EraserButton);
    tools->addWidget(ColorShiftButton);
    tools->addWidget(NormalButton);
    tools->addStretch();
    auto* scale = TightBox<QHBoxLayout>();
    scale->addWidget(Button1, 0, Qt::AlignBottom);
    scale->addSpacing(-1);
    scale->addWidget(Scale1Button, 0, Qt::AlignBottom);
    scale->addSpacing(7);
    scale->addWidget(ScaleSpin);
    scale->addStretch();
    auto* toolColumn = TightBox<QVBoxLayout>();
    toolColumn->addLayout(tools);
    toolColumn->addSpacing(13);
    toolColumn->addLayout(scale);
    toolColumn->addStretch();
    auto* upper = TightBox<QHBoxLayout>();
    upper->addLayout(colorField);
    upper->addSpacing(15);
    upper->addLayout(toolColumn);
    upper->addStretch();
    auto* editor = TightBox<QVBoxLayout>();
    SetBoxMargins(GroupBox2, editor, 9, 24, 8, 8);
    editor->addLayout(upper);
    editor->addSpacing(3);
    editor->addWidget(ScrollBox1);
    editor->addStretch();
    GroupBox2->setLayout(editor);

    // ---- "Palettes" ----
    GroupBox1 = Named(new QGroupBox(QStringLiteral("Palettes"), this), "GroupBox1");
    GroupBox1->setFixedSize(241, 120);
    PatternCombo = Named(new QComboBox(GroupBox1), "PatternCombo", hcPalettePatternCombo);
    PatternCombo->setFixedSize(208, 26);
    PatternCombo->setEditable(false);
    PatternCombo->setToolTip(QString::fromUtf8("Palette de couleur utilisée pour le tracé"));
    SpeedButton2 =
        SpeedButton(GroupBox1, "SpeedButton2", TPatternGlyph::ClearAll, QStringLiteral("Tout effacer"));
    SurpriseButton = SpeedButton(GroupBox1, "SurpriseButton", TPatternGlyph::Surprise,
                                 QString::fromUtf8("Palette aléatoire"));
    SpeedButton1 = SpeedButton(GroupBox1, "SpeedButton1", TPatternGlyph::Store,
                               QString::fromUtf8("Mémoriser la palette"));
    RepeatCheck = Named(new QCheckBox(QStringLiteral("Répéter la palette"), GroupBox1), "RepeatCheck",
                        hcPalettePatternCombo);
    RepeatCheck->setFixedSize(208, 20);
    ImportButton = Named(new QPushButton(QStringLiteral("Importer..."), GroupBox1), "ImportButton",
                         hcPalettePatternCombo);
    ImportButton->setFixedSize(70, 26);
    ImportButton->setToolTip(QStringLiteral("Importer une palette GIMP (.gpl) ou un dégradé GIMP (.ggr)"));
    RepeatCheck->setToolTip(
        QStringLiteral("Au-delà du dernier curseur, les couleurs reprennent depuis le premier"));
    // The combo; under it, from the middle, the palette tools and "Importer..."; the option last.
    auto* patternTools = TightBox<QHBoxLayout>();
    patternTools->addSpacing(67);
    for (QToolButton* b : {SpeedButton2, SurpriseButton, SpeedButton1})
        patternTools->addWidget(b, 0, Qt::AlignBottom);
    patternTools->addSpacing(4);
    patternTools->addWidget(ImportButton);
    patternTools->addStretch();
    auto* patterns = TightBox<QVBoxLayout>();
    SetBoxMargins(GroupBox1, patterns, 17, 36, 11, 4);
    patterns->addWidget(PatternCombo);
    patterns->addSpacing(8);
    patterns->addLayout(patternTools);
    patterns->addWidget(RepeatCheck);
    patterns->addStretch();
    GroupBox1->setLayout(patterns);

    Button3 = Button(this, "Button3", QStringLiteral("Ok"), QSize(93, 31), HelpContext);
    Button3->setDefault(true);
    Button2 = Button(this, "Button2", QStringLiteral("Annuler"), QSize(93, 31), HelpContext);
    HelpButton = Button(this, "HelpButton", QStringLiteral("Aide"), QSize(93, 31), HelpContext);

    // The editor across the top; under it the palettes and, on their right, the buttons.
    auto* buttons = TightBox<QVBoxLayout>();
    for (QPushButton* b : {Button3, Button2, HelpButton}) {
        buttons->addSpacing(9);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* lower = TightBox<QHBoxLayout>();
    lower->addWidget(GroupBox1);
    lower->addSpacing(11);
    lower->addLayout(buttons);
    lower->addStretch();
    auto* form = TightBox<QVBoxLayout>();
    form->setContentsMargins(8, 8, 8, 7);
    form->addWidget(GroupBox2);
    form->addLayout(lower);
    form->addStretch();
    setLayout(form);

    // ---- Menus ----
    ColorBarPopupMenu = Named(new QMenu(this), "ColorBarPopupMenu");
    Copier1 = ColorBarPopupMenu->addAction(QStringLiteral("Copier"));
    Modifiercouleur1 = ColorBarPopupMenu->addAction(QStringLiteral("Modifier couleur..."));
    ColorBarPopupMenu->addSeparator();
    Effacer1 = ColorBarPopupMenu->addAction(QStringLiteral("Couper"));
    ColorBarPopupMenu->addSeparator();
    ColorBarPopupMenu->addAction(QStringLiteral("Annuler")); // closes the menu
    MapRangedPopupMenu = Named(new QMenu(this), "MapRangedPopupMenu");
    Coller1 = MapRangedPopupMenu->addAction(QStringLiteral("Coller"));
    MapRangedPopupMenu->addSeparator();
    Touteffacer1 = MapRangedPopupMenu->addAction(QStringLiteral("Tout effacer"));
    MapRangedPopupMenu->addSeparator();
    MapRangedPopupMenu->addAction(QStringLiteral("Annuler"));

    // ---- Events ----
    connect(ColorsRanged, &TPaintBoxRanged::MouseDown, this, &TPatternForm::ColorsRangedMouseDown);
    connect(ColorsRanged, &TPaintBoxRanged::MouseMove, this, &TPatternForm::ColorsRangedMouseMove);
    connect(MapRanged, &TPaintBoxRanged::MouseDown, this, &TPatternForm::MapRangedMouseUp);
    connect(MapRanged, &TPaintBoxRanged::MouseMove, this, &TPatternForm::MapRangedMouseMove);
    connect(Panel9, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { MapRangedPopupMenu->popup(Panel9->mapToGlobal(pos)); });
    connect(ColorBarShift, &TColorBar::MouseUp, this, &TPatternForm::ColorBarShiftMouseUp);
    connect(UndoButton, &QToolButton::clicked, this, &TPatternForm::UndoButtonClick);
    connect(NormalButton, &QToolButton::clicked, this, &TPatternForm::NormalButtonClick);
    connect(EraserButton, &QToolButton::clicked, this, &TPatternForm::EraserButtonClick);
    connect(ColorShiftButton, &QToolButton::clicked, this, &TPatternForm::ColorShiftButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TPatternForm::Button1Click);
    connect(Scale1Button, &QPushButton::clicked, this, &TPatternForm::Scale1ButtonClick);
    connect(ScaleSpin, &QSpinBox::valueChanged, this, &TPatternForm::ScaleSpinChange);
    connect(PatternCombo, &QComboBox::activated, this, &TPatternForm::PatternComboChange);
    connect(SpeedButton2, &QToolButton::clicked, this, &TPatternForm::Touteffacer1Click);
    connect(SurpriseButton, &QToolButton::clicked, this, &TPatternForm::SurpriseButtonClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TPatternForm::StorePatternButtonClick);
    connect(ImportButton, &QPushButton::clicked, this, &TPatternForm::ImportButtonClick);
    connect(RepeatCheck, &QCheckBox::toggled, this, [this](bool on) {
        FColorBarsData.Repeat = on;
        Interpolate();
    });
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TPatternForm::HelpButtonClick);
    connect(Copier1, &QAction::triggered, this, [this] { Copier1Click(FPopupBar); });
    connect(Modifiercouleur1, &QAction::triggered, this, [this] { Modifiercouleur1Click(FPopupBar); });
    connect(Effacer1, &QAction::triggered, this, [this] { Effacer1Click(FPopupBar); });
    connect(Coller1, &QAction::triggered, this, &TPatternForm::Coller1Click);
    connect(Touteffacer1, &QAction::triggered, this, &TPatternForm::Touteffacer1Click);

    SelectedLabel->setText(ColorLabelText(FSelectedColor, FShowColorIndex, FShowRGB));
    CurrentLabel->setText(ColorLabelText(0x00FF0000, FShowColorIndex, FShowRGB));
    DrawMap(0, MapRanged->width() - 1);
}

TPatternForm::~TPatternForm() = default;

bool TPatternForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the scale box applies the typed scale; it does not close the editor.
    if (watched == ScaleSpin && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ScaleSpin->interpretText();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TColorBar* TPatternForm::PopupBar() const
{
    return FPopupBar.data();
}

void TPatternForm::ShowPanelColor(QFrame* panel, TColor color)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb32(color)));
    panel->setPalette(pal);
}

// ---- Hand-over ---------------------------------------------------------------------------------------

void TPatternForm::SetColorBarsData(const TColorBarsData& data)
{
    FColorBarsData = data;
    ColorBarsReset();
}

void TPatternForm::SetPreferences(int barWidth, bool showRGB, bool showColorIndex)
{
    FBarWidth = barWidth;
    FShowRGB = showRGB;
    FShowColorIndex = showColorIndex;
}

int TPatternForm::ShowModal()
{
    FormActivate();
    const int result = RunModal(this);
    // A scripted run leaves the dialog as it found it.
    hide();
    return result;
}

void TPatternForm::FormActivate()
{
    if (!FPatternsLoaded)
        GetStoredPatterns();
    // A strip needs a limit of at least one iteration to have a scale.
    FMaxIter = std::max(1, FColorBarsData.MaxIter);
    MapRanged->SetWindow(0, 1, FMaxIter, 0);
    PlaceShiftCursor();
    Interpolate();
    ColorBarsReset();
    FEditMode = emNormal;
    NormalButton->setChecked(true);
    NormalButtonClick();
    UndoButton->setEnabled(false);
    FUndoPending = false;
    SelectedLabel->setText(ColorLabelText(FSelectedColor, FShowColorIndex, FShowRGB));
    CurrentLabel->setText(QString());
}

// ---- Cursors and record ------------------------------------------------------------------------------

std::vector<TColorBarRec> TPatternForm::CursorList() const
{
    std::vector<TColorBarRec> list;
    list.reserve(std::size_t(FColorBars.size()));
    for (const TColorBar* bar : FColorBars)
        list.push_back({bar->Position, bar->Color()});
    return list;
}

void TPatternForm::ColorBarsReset()
{
    while (!FColorBars.isEmpty())
        DelColorBar(FColorBars.last());
    const int count = ColorBarCount(FColorBarsData);
    for (int i = 0; i < count; ++i)
        NewColorBar(FColorBarsData.Bars[i].Color, FColorBarsData.Bars[i].Position);
    const QSignalBlocker quiet(RepeatCheck);
    RepeatCheck->setChecked(FColorBarsData.Repeat);
}

void TPatternForm::ColorBarsDataReset()
{
    // The palette's options stay with the cursors.
    const TColorBarsData options = FColorBarsData;
    FColorBarsData = RecordOfCursors(CursorList(), FMaxIter);
    FColorBarsData.Repeat = options.Repeat;
    FColorBarsData.Cycle = options.Cycle;
}

int TPatternForm::CountAtPixel(int x) const
{
    return StripCountAtPixel(MapRanged->Mapping(), x);
}

int TPatternForm::PixelOfCount(int count) const
{
    return StripPixelOfCount(MapRanged->Mapping(), count);
}

TColorBar* TPatternForm::NewColorBar(TColor color, int position)
{
    auto* bar = new TColorBar(Panel8);
    const int left = std::min(PixelOfCount(position), MapRanged->width() - 1);
    bar->Position = position;
    bar->setGeometry(left, 1, std::max(1, FBarWidth), Panel8->height() - 2);
    bar->SetColor(color);
    bar->setFocusPolicy(Qt::NoFocus);
    connect(bar, &TColorBar::MouseDown, this, &TPatternForm::ColorBarMouseDown);
    connect(bar, &TColorBar::MouseMove, this, &TPatternForm::ColorBarMouseMove);
    connect(bar, &TColorBar::MouseUp, this, &TPatternForm::ColorBarMouseUp);
    connect(bar, &TColorBar::PopupRequested, this, [this](TColorBar* b, const QPoint& pos) {
        if (!FColorBars.contains(b))
            return;
        FPopupBar = b;
        ColorBarPopupMenu->popup(pos);
    });
    bar->setVisible(FEditMode != emColorShift);
    ColorBarShift->raise();
    FColorBars.append(bar);
    Select(bar);
    return bar;
}

void TPatternForm::DelColorBar(TColorBar* bar)
{
    if (!bar || !FColorBars.contains(bar))
        return;
    if (bar == FSelectedBar)
        Unselect();
    FColorBars.removeOne(bar);
    // The cursor may be the one whose own event is running: it goes once that event is over.
    bar->hide();
    bar->disconnect(this);
    bar->deleteLater();
}

void TPatternForm::Select(TColorBar* bar)
{
    Unselect();
    FSelectedBar = bar;
    if (bar)
        bar->SetSelected(true);
}

void TPatternForm::Unselect()
{
    if (FSelectedBar)
        FSelectedBar->SetSelected(false);
    FSelectedBar = nullptr;
}

void TPatternForm::ComboNothing()
{
    PatternCombo->setCurrentIndex(-1);
}

void TPatternForm::Interpolate()
{
    const std::vector<TColorBarRec> cursors = CursorList();
    const std::vector<int> order = InterpolateCursors(cursors, *FColorMap);
    if (FColorBarsData.Repeat)
        RepeatColorMapOverCursors(*FColorMap, cursors.data(), int(cursors.size()));
    QList<TColorBar*> sorted;
    sorted.reserve(FColorBars.size());
    for (int index : order)
        sorted.append(FColorBars[index]);
    FColorBars = sorted;
    DrawMap(0, MapRanged->width() - 1);
    PaintMap();
    NotifyColorsChanged();
}

void TPatternForm::NotifyColorsChanged()
{
    if (OnColorsChanged)
        OnColorsChanged();
}

bool TPatternForm::RoomForCursor()
{
    if (FColorBars.size() < MaxColorBars)
        return true;
    MessageDlg(QStringLiteral("La palette compte déjà %1 curseurs, le plus grand nombre possible.\r"
                              "Supprimez un curseur avant d'en ajouter un autre.")
                   .arg(MaxColorBars),
               mtInformation, mbOK);
    return false;
}

// ---- The map strip ---------------------------------------------------------------------------------

void TPatternForm::DrawMap(int fromX, int toX)
{
    const QSize size = MapRanged->size();
    if (FMapBitmap.size() != size) {
        FMapBitmap = QImage(size, QImage::Format_RGB32);
        FMapBitmap.fill(Qt::black);
    }
    const int first = std::max(fromX, 0);
    const int last = std::min(toX, size.width() - 1);
    if (first > last || size.height() <= 0)
        return;
    std::vector<QRgb> row(std::size_t(last - first + 1));
    for (int x = first; x <= last; ++x) {
        const int count = CountAtPixel(x);
        const TColor color = count >= 0 && count < ColorMapSize ? (*FColorMap)[std::size_t(count)] : 0;
        row[std::size_t(x - first)] = ColorToRgb32(color);
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FMapBitmap.scanLine(y));
        std::copy(row.begin(), row.end(), line + first);
    }
}

void TPatternForm::PaintMap()
{
    MapRanged->update();
}

void TPatternForm::MapRangedMouseMove(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    IndexLabel->setText(QString::number(CountAtPixel(x)));
    IndexLabel->move(x, 0);
}

void TPatternForm::MapRangedMouseUp(QMouseEvent* event)
{
    if (FEditMode != emNormal)
        return;
    const int x = event->position().toPoint().x();
    if (event->button() != Qt::LeftButton) {
        FPasteX = x; // the right button opens the strip's menu; "Coller" puts its cursor here
        return;
    }
    if (!RoomForCursor())
        return;
    NewColorBar(FSelectedColor, CountAtPixel(x));
    Interpolate();
}

// ---- The colour field --------------------------------------------------------------------------------

TColor TPatternForm::ChartColorAt(const QPoint& point) const
{
    const int x = std::clamp(point.x(), 0, FChart.width() - 1);
    const int y = std::clamp(point.y(), 0, FChart.height() - 1);
    return Rgb32ToColor(FChart.pixel(x, y));
}

void TPatternForm::ColorsRangedMouseMove(QMouseEvent* event)
{
    const TColor color = ChartColorAt(event->position().toPoint());
    ShowPanelColor(CurrentColorPanel, color);
    CurrentLabel->setText(ColorLabelText(color, FShowColorIndex, FShowRGB));
}

void TPatternForm::ColorsRangedMouseDown(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const TColor color = ChartColorAt(event->position().toPoint());
    FSelectedColor = color;
    ShowPanelColor(CurrentColorPanel, color);
    ShowPanelColor(SelectedColorPanel, color);
    CurrentLabel->setText(ColorLabelText(color, FShowColorIndex, FShowRGB));
    SelectedLabel->setText(CurrentLabel->text());
}

// ---- Cursor events ------------------------------------------------------------------------------------

void TPatternForm::ColorBarMouseDown(TColorBar* bar, QMouseEvent* event)
{
    if (!FColorBars.contains(bar))
        return;
    if (FEditMode == emEraser) {
        SaveUndo();
        DelColorBar(bar);
        ComboNothing();
        Interpolate();
        PaintMap();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    FUndoPending = true;
    Select(bar);
    ComboNothing();
}

void TPatternForm::DeleteSelectedBar()
{
    TColorBar* bar = FSelectedBar;
    if (!bar || !FColorBars.contains(bar))
        return;
    SaveUndo();
    DelColorBar(bar);
    ComboNothing();
    Interpolate();
    PaintMap();
}

void TPatternForm::keyPressEvent(QKeyEvent* event)
{
    // A box that edits text keeps its own Delete; only the key the form receives removes.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && FSelectedBar) {
        DeleteSelectedBar();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPatternForm::ColorBarMouseMove(TColorBar* bar, QMouseEvent* event)
{
    if (!FColorBars.contains(bar) || !(event->buttons() & Qt::LeftButton))
        return;
    // The undo copy holds the cursors as they stood before the drag.
    if (FUndoPending) {
        SaveUndo();
        FUndoPending = false;
    }
    bar->Position = CountAtPixel(bar->x());
    if (PrefRefreshPalette)
        Interpolate();
}

void TPatternForm::ColorBarMouseUp(TColorBar* bar, QMouseEvent* event)
{
    if (!FColorBars.contains(bar) || event->button() != Qt::LeftButton)
        return;
    ComboNothing();
    FUndoPending = false;
    bar->Position = CountAtPixel(bar->x());
    // The map, the strip and the order of the cursors follow the cursor's final place.
    Interpolate();
}

void TPatternForm::ColorBarShiftMouseUp(TColorBar* bar, QMouseEvent*)
{
    bar->Position = CountAtPixel(bar->x());
    NotifyColorsChanged();
}

void TPatternForm::PlaceShiftCursor()
{
    const int left =
        std::clamp(PixelOfCount(ColorBarShift->Position), 0, std::max(0, MapRanged->width() - 1));
    ColorBarShift->move(left, 0);
}

// ---- Modes --------------------------------------------------------------------------------------------

void TPatternForm::ShowShiftCursor(bool show)
{
    ColorBarShift->setVisible(show);
    if (show)
        ColorBarShift->raise();
    for (TColorBar* bar : FColorBars)
        bar->setVisible(!show);
}

void TPatternForm::NormalButtonClick()
{
    FEditMode = emNormal;
    NormalButton->setChecked(true);
    ShowShiftCursor(false);
}

void TPatternForm::EraserButtonClick()
{
    FEditMode = emEraser;
    EraserButton->setChecked(true);
    ShowShiftCursor(false);
}

void TPatternForm::ColorShiftButtonClick()
{
    FEditMode = emColorShift;
    ColorShiftButton->setChecked(true);
    ShowShiftCursor(true);
}

// ---- Scale --------------------------------------------------------------------------------------------

void TPatternForm::ScaleSpinChange()
{
    ColorBarsDataReset();
    const int w = std::max(4, ScaledStripWidth(ScaleSpin->value(), ScrollBox1->width()));
    Panel4->SetStripWidth(w);
    MapRanged->SetWindow(0, 1, FMaxIter, 0);
    ColorBarsReset();
    // The shift cursor keeps its count; its place follows the new scale.
    PlaceShiftCursor();
    Interpolate();
}

void TPatternForm::Button1Click()
{
    ScaleSpin->setValue(0);
}

void TPatternForm::Scale1ButtonClick()
{
    ScaleSpin->setValue(OneToOneScale(FMaxIter, ScrollBox1->width()));
}

// ---- Cursor menu -----------------------------------------------------------------------------------------

void TPatternForm::Copier1Click(TColorBar* bar)
{
    if (!bar || !FColorBars.contains(bar))
        return;
    QGuiApplication::clipboard()->setText(QString::number(static_cast<std::int32_t>(bar->Color())));
}

void TPatternForm::Modifiercouleur1Click(TColorBar* bar)
{
    if (!bar || !FColorBars.contains(bar))
        return;
    if (!RGBEditForm)
        RGBEditForm = new TRGBEditForm(parentWidget());
    RGBEditForm->SetColor(bar->Color());
    QPointer<TColorBar> guard(bar);
    if (RunModal(RGBEditForm) != mrOk || !guard || !FColorBars.contains(bar))
        return;
    SaveUndo();
    bar->SetColor(RGBEditForm->GetColor());
    Interpolate();
}

void TPatternForm::Effacer1Click(TColorBar* bar)
{
    if (!bar || !FColorBars.contains(bar))
        return;
    DelColorBar(bar);
    ComboNothing();
    Interpolate();
    PaintMap();
}

// ---- Strip menu -------------------------------------------------------------------------------------------

void TPatternForm::Coller1Click()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    int errorPos = 1;
    const std::int32_t value = text.isEmpty() ? 0 : NumberText::ParseStrictInteger(text, &errorPos);
    if (errorPos == 0 && RoomForCursor())
        NewColorBar(static_cast<TColor>(value), CountAtPixel(FPasteX));
    Interpolate();
}

void TPatternForm::Touteffacer1Click()
{
    SaveUndo();
    ResetColorBarsData(FColorBarsData);
    ColorBarsReset();
    DrawMap(0, MapRanged->width() - 1);
    PaintMap();
    Interpolate();
}

// ---- Undo ---------------------------------------------------------------------------------------------

void TPatternForm::SaveUndo()
{
    // The copy takes the cursors as they are on screen.
    FUndoData = RecordOfCursors(CursorList(), FMaxIter);
    FUndoData.Repeat = FColorBarsData.Repeat;
    FUndoData.Cycle = FColorBarsData.Cycle;
    UndoButton->setEnabled(true);
}

void TPatternForm::Undo()
{
    FColorBarsData = FUndoData;
    ColorBarsReset();
    Interpolate();
    UndoButton->setEnabled(false);
}

void TPatternForm::UndoButtonClick()
{
    if (UndoButton->isEnabled())
        Undo();
}

// ---- Random palette -----------------------------------------------------------------------------------

void TPatternForm::SurpriseButtonClick()
{
    if (!RandomPatternForm)
        RandomPatternForm = new TRandomPatternForm(parentWidget());
    if (RunModal(RandomPatternForm) != mrOk)
        return;
    SaveUndo();
    const int n = RandomPatternForm->NColorBarsSpinEdit->value();
    TPatternRandom random = NewRandom ? NewRandom() : ClockSeededRandom();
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
    const int before = FPatterns.Count();
    FPatterns.ReadFolders(StoredPatternFolders());
    for (int i = before; i < FPatterns.Count(); ++i)
        PatternCombo->addItem(FPatterns.ItemText(i));
    ComboNothing();
    FPatternsLoaded = true;
}

void TPatternForm::StoreThisPattern(const QString& name, const TColorBarsData& data)
{
    FPatterns.Append(name, data);
    PatternCombo->addItem(FPatterns.ItemText(FPatterns.Count() - 1));
}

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
    ColorBarsDataReset();
    const TColorBarsData copy = FColorBarsData;
    const QString name = StorePatternForm->NameEdit->text();
    QString message;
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
    PatternCombo->setCurrentIndex(PatternCombo->count() - 1);
}

void TPatternForm::PatternComboChange(int index)
{
    if (index < 0 || index >= FPatterns.Count())
        return;
    TColorBarsData copy = FPatterns.At(index).Data;
    if (copy.MaxIter != FMaxIter)
        FitColorBarsData(copy, FMaxIter, AskFitPalette() == mrYes);
    SetColorBarsData(copy);
    Interpolate();
}

void TPatternForm::HelpButtonClick()
{
    ShowHelp(HelpContext);
}

// ---- Import ------------------------------------------------------------------------------------------

void TPatternForm::ImportButtonClick()
{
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
        MessageDlg(QStringLiteral("La palette %1 n'a pas été importée.\r%2")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).fileName()), imported.Error),
                   mtError, mbOK);
        return false;
    }
    SaveUndo();
    // The cursors are the file's; the palette's options stay as they are.
    const TColorBarsData options = FColorBarsData;
    FColorBarsData = RecordOfCursors(imported.Cursors, FMaxIter);
    FColorBarsData.Repeat = options.Repeat;
    FColorBarsData.Cycle = options.Cycle;
    ColorBarsReset();
    ComboNothing();
    Interpolate();
    return true;
}
