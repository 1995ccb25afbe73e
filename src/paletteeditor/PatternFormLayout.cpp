// The palette editor's controls: made, named and sized, laid out in the "Editeur" and "Palettes"
// boxes and the form, the two menus, and each control tied to its handler.
#include "paletteeditor/ColorBar.h"
#include "paletteeditor/CursorStrip.h"
#include "paletteeditor/PatternForm.h"
#include "paletteeditor/PatternGlyphs.h"
#include "ui/DialogParts.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The scale spin's range: the strip stays between a few dozen pixels and a width a bitmap can
// hold comfortably.
constexpr int MinScale = -15, MaxScale = 35;

// The picture from MakePatternGlyph is 16 pixels square, which leaves 4 pixels of margin on each
// side of the 24-pixel button. Without a focus policy a click does not take the keyboard focus
// from the control that has it.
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

// The help context goes on to Named; the default 0 serves callers that have none to give.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QSize size,
                    int helpContext = 0)
{
    auto* button = Named(new QPushButton(caption, parent), name, helpContext);
    button->setFixedSize(size);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter would then press
    // the one that has the focus. Switching that off leaves Enter to the default button chosen in
    // LayOutForm.
    button->setAutoDefault(false);
    return button;
}

QFrame* ColorPanel(QWidget* parent, const char* name, QSize size, const QString& hint)
{
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedSize(size);
    // Without this the frame would not paint its own background, and a colour set in its palette
    // would not show.
    panel->setAutoFillBackground(true);
    panel->setToolTip(hint);
    return panel;
}

// A box layout without spacing of its own: the gaps are given where they are.
template <class Box> Box* TightBox()
{
    auto* box = new Box;
    // These layouts are nested several deep, so the style's default margins and spacing would add
    // up at each level and break the fixed pixel sums of the boxes.
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

// A group box's layout, its content starting at the given distances from the box's own edges
// (the style draws the title and the frame within the box's contents margins).
void SetBoxMargins(QGroupBox* box, QLayout* layout, int left, int top, int right, int bottom)
{
    // Only the part of each distance that the frame does not already use goes to the layout: with
    // a requested top of 24 and a frame margin of 20, the layout gets 4. A style whose frame is
    // wider than the request gives 0, and the content then starts further in than asked.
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
    // The size is the sum of the parts: 8 + 345 + 8 across, and 8 + 241 + 120 + 7 down, from the
    // margins in LayOutForm and the fixed sizes of the two group boxes. A change to one of them
    // has to be carried over here.
    setFixedSize(361, 376);
    // Title bar with the system menu, minimise, maximise, close and help buttons.
    setWindowFlags(DialogFrameFlags | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
    FColorMap->fill(0);
    // The palette being edited and the undo copy both start out reset, which goes with the undo
    // button being disabled in BuildEditorBox.
    ResetColorBarsData(FColorBarsData);
    ResetColorBarsData(FUndoData);

    // The order matters: LayOutForm places the two group boxes, and ConnectControls needs the
    // controls and the menu actions to exist already. Connecting last also means that the starting
    // values set during the build reach none of the handlers connected there.
    BuildEditorBox();
    BuildPatternsBox();
    LayOutForm();
    BuildMenus();
    ConnectControls();

    // The labels and the strip are filled in last because they use widgets made by the build
    // steps. The blue given to CurrentLabel is the same value that BuildEditorBox gives to
    // CurrentColorPanel, so text and panel agree before the mouse first moves.
    SelectedLabel->setText(ColorLabelText(FSelectedColor, FShowColorIndex, FShowRGB));
    CurrentLabel->setText(ColorLabelText(0x00FF0000, FShowColorIndex, FShowRGB));
    DrawMap(0, MapRanged->width() - 1);
}

// The "Editeur" box: the colour field and its labels, the tools, the scale and the cursor strip.
void TPatternForm::BuildEditorBox()
{
    GroupBox2 = Named(new QGroupBox(QStringLiteral("Editeur"), this), "GroupBox2");
    GroupBox2->setFixedSize(345, 241);

    // The panel's height is the chart's 73 plus the colour panels' 24, and its width is both the
    // chart's 192 and the two colour panels' 105 + 87.
    Panel1 = Named(new QFrame(GroupBox2), "Panel1", hcPaletteColorField);
    Panel1->setFixedSize(192, 97);
    Image1 = Named(new QLabel(Panel1), "Image1");
    Image1->setFixedSize(192, 73);
    // The chart is made at the size it is shown: the colours picked are exactly the ones drawn.
    FChart = MakeColorChart(192, 73);
    Image1->setPixmap(QPixmap::fromImage(FChart));
    // It is created after Image1 because a new child widget is stacked above its earlier siblings.
    // Both share the same grid cells, so in the opposite order the picture would lie on top and
    // take the mouse events.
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
    // The chart and the picking surface span both columns of row 0, while the colour panels take
    // one column each in row 1.
    field->addWidget(Image1, 0, 0, 1, 2);
    field->addWidget(ColorsRanged, 0, 0, 1, 2);
    field->addWidget(SelectedColorPanel, 1, 0);
    field->addWidget(CurrentColorPanel, 1, 1);

    SelectedLabel = Named(new QLabel(GroupBox2), "SelectedLabel");
    // With the one-pixel overlap in the layout below, 104 - 1 + 89 gives 192, the width of the
    // colour field above the labels.
    SelectedLabel->setFixedSize(104, 16);
    SelectedLabel->setAlignment(Qt::AlignCenter);
    CurrentLabel = Named(new QLabel(GroupBox2), "CurrentLabel");
    CurrentLabel->setFixedSize(89, 16);
    CurrentLabel->setAlignment(Qt::AlignCenter);

    UndoButton = SpeedButton(GroupBox2, "UndoButton", TPatternGlyph::Undo,
                             QString::fromUtf8("Annuler la dernière modification"));
    // Nothing has been changed yet, so there is nothing to undo.
    UndoButton->setEnabled(false);
    EraserButton = SpeedButton(GroupBox2, "EraserButton", TPatternGlyph::Eraser,
                               QStringLiteral("Gomme : un clic sur un curseur le supprime"));
    ColorShiftButton = SpeedButton(GroupBox2, "ColorShiftButton", TPatternGlyph::ColorShift,
                                   QStringLiteral("Décalage des couleurs"));
    NormalButton = SpeedButton(GroupBox2, "NormalButton", TPatternGlyph::Normal,
                               QStringLiteral("Placer et déplacer les curseurs"));
    // Auto-exclusive buttons with the same parent form one group: checking one releases the
    // others, and a click on the checked one does not release it. UndoButton shares the parent but
    // is not checkable and stays outside the group.
    for (QToolButton* b : {EraserButton, ColorShiftButton, NormalButton}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    // The group has no checked button until one is set, so the starting tool is chosen here.
    NormalButton->setChecked(true);

    Button1 = Button(GroupBox2, "Button1", QStringLiteral("0"), QSize(25, 25), hcPaletteScaleZero);
    Button1->setToolTip(QStringLiteral("Bande à la largeur de la fenêtre"));
    Scale1Button = Button(GroupBox2, "Scale1Button", QStringLiteral("1:1"), QSize(25, 25), hcPaletteScaleOne);
    Scale1Button->setToolTip(QStringLiteral("Un pixel par itération"));
    ScaleSpin = Named(new QSpinBox(GroupBox2), "ScaleSpin", hcPaletteScaleSpin);
    ScaleSpin->setFixedSize(62, 26);
    // The scale is an exponent of 1.2 in ScaledStripWidth, so 0 stands for the width of the box
    // itself and negative values make the strip narrower.
    ScaleSpin->setRange(MinScale, MaxScale);
    ScaleSpin->setValue(0);
    ScaleSpin->setToolTip(QStringLiteral("Echelle de la bande"));
    // The form's eventFilter sees the spin box's events before the spin box does.
    ScaleSpin->installEventFilter(this);

    ScrollBox1 = Named(new QScrollArea(GroupBox2), "ScrollBox1");
    ScrollBox1->setFixedSize(328, 91);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Only horizontal scrolling is offered, and its bar appears only once the strip is wider than
    // the box.
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip keeps the width it is given. A resizable widget would be fitted to the viewport,
    // which would defeat the scale.
    ScrollBox1->setWidgetResizable(false);
    // A strip narrower than the box stays at its left edge.
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The strip is made without a parent; setWidget below hands it to the scroll area, which then
    // owns and deletes it.
    Panel4 = new TCursorStrip;
    // This and the following members are second names for parts of the strip, kept for direct use
    // by the form. They are valid only as long as Panel4 lives.
    Panel9 = Panel4->MapPanel;
    MapRanged = Panel4->MapRanged;
    // The bitmap is read when the paint happens, so a changed FMapBitmap shows at the next repaint
    // without setting the callback again.
    MapRanged->OnPaint = [this](QPainter& painter) { painter.drawImage(0, 0, FMapBitmap); };
    Panel8 = Panel4->CursorPanel;
    ColorBarShift = Panel4->ShiftCursor;
    Panel5 = Panel4->IndexPanel;
    IndexLabel = Panel4->IndexLabel;
    Panel4->SetStripWidth(ScrollBox1->width());
    ScrollBox1->setWidget(Panel4);
    // The columns of the strip stand for the counts 0 to FMaxIter, the same window that
    // StripMapping sets up, so both convert alike as long as the widths agree.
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
    // The stretch takes up the height left over. Without it the layout would spread the fixed-size
    // items apart; the other stretches in these layouts serve the same purpose.
    colorField->addStretch();
    auto* tools = TightBox<QHBoxLayout>();
    tools->addWidget(UndoButton);
    tools->addSpacing(8);
    tools->addWidget(EraserButton);
    tools->addWidget(ColorShiftButton);
    tools->addWidget(NormalButton);
    tools->addStretch();
    auto* scale = TightBox<QHBoxLayout>();
    // The buttons are 25 pixels high and the spin box 26, so aligning at the bottom puts their
    // lower edges on one line.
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
    // The sums fill the box exactly: 24 + 115 + 3 + 91 + 8 = 241 down, where 115 is the colour
    // field with its labels and gaps, and 9 + 328 + 8 = 345 across.
    SetBoxMargins(GroupBox2, editor, 9, 24, 8, 8);
    editor->addLayout(upper);
    editor->addSpacing(3);
    editor->addWidget(ScrollBox1);
    editor->addStretch();
    GroupBox2->setLayout(editor);
}

// The "Palettes" box: the stored palettes, their tools, "Importer..." and the palette's option.
void TPatternForm::BuildPatternsBox()
{
    GroupBox1 = Named(new QGroupBox(QStringLiteral("Palettes"), this), "GroupBox1");
    GroupBox1->setFixedSize(241, 120);
    PatternCombo = Named(new QComboBox(GroupBox1), "PatternCombo", hcPalettePatternCombo);
    PatternCombo->setFixedSize(208, 26);
    // The list can only be picked from, so a chosen entry has an index that PatternComboChange can
    // look up in FPatterns.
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
    // The row fills the inner width of the box: 67 + 3 × 24 + 4 + 70 = 213, which is 241 less the
    // side margins 17 and 11. A wider button here needs a smaller indent.
    patternTools->addSpacing(67);
    for (QToolButton* b : {SpeedButton2, SurpriseButton, SpeedButton1})
        patternTools->addWidget(b, 0, Qt::AlignBottom);
    patternTools->addSpacing(4);
    patternTools->addWidget(ImportButton);
    patternTools->addStretch();
    auto* patterns = TightBox<QVBoxLayout>();
    // The height is used up to the last pixel: 36 + 26 + 8 + 26 + 20 + 4 = 120. A further row
    // would need a taller box and a taller form.
    SetBoxMargins(GroupBox1, patterns, 17, 36, 11, 4);
    patterns->addWidget(PatternCombo);
    patterns->addSpacing(8);
    patterns->addLayout(patternTools);
    patterns->addWidget(RepeatCheck);
    patterns->addStretch();
    GroupBox1->setLayout(patterns);
}

// The dialog's buttons and the form's layout: the editor across the top; under it the palettes
// and, on their right, the buttons.
void TPatternForm::LayOutForm()
{
    Button3 = Button(this, "Button3", QStringLiteral("Ok"), QSize(93, 31), HelpContext);
    // Enter presses this button unless an auto-default button has the focus.
    Button3->setDefault(true);
    Button2 = Button(this, "Button2", QStringLiteral("Annuler"), QSize(93, 31), HelpContext);
    HelpButton = Button(this, "HelpButton", QStringLiteral("Aide"), QSize(93, 31), HelpContext);

    // The editor across the top; under it the palettes and, on their right, the buttons.
    auto* buttons = TightBox<QVBoxLayout>();
    // Three times 9 + 31 makes 120, the height of GroupBox1 beside the column.
    for (QPushButton* b : {Button3, Button2, HelpButton}) {
        buttons->addSpacing(9);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    // The row is as wide as the editor box above it: 241 + 11 + 93 = 345.
    auto* lower = TightBox<QHBoxLayout>();
    lower->addWidget(GroupBox1);
    lower->addSpacing(11);
    lower->addLayout(buttons);
    lower->addStretch();
    auto* form = TightBox<QVBoxLayout>();
    // This replaces the zero margins set by TightBox, as the outermost layout has to keep the
    // content off the window's edge.
    form->setContentsMargins(8, 8, 8, 7);
    form->addWidget(GroupBox2);
    form->addLayout(lower);
    form->addStretch();
    setLayout(form);
}

// The cursor's menu and the strip's menu.
void TPatternForm::BuildMenus()
{
    // The actions with handlers are kept in members so that ConnectControls can reach them. The
    // menus have the form as parent and are deleted with it.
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
}

// The form is the context object of the lambda connections too, so they end with the form and
// cannot run on a destroyed one.
void TPatternForm::ConnectControls()
{
    connect(ColorsRanged, &TPaintBoxRanged::MouseDown, this, &TPatternForm::ColorsRangedMouseDown);
    connect(ColorsRanged, &TPaintBoxRanged::MouseMove, this, &TPatternForm::ColorsRangedMouseMove);
    // Despite its name, MapRangedMouseUp is tied to the MouseDown signal, so it runs on that
    // signal and not on MouseUp.
    connect(MapRanged, &TPaintBoxRanged::MouseDown, this, &TPatternForm::MapRangedMouseUp);
    connect(MapRanged, &TPaintBoxRanged::MouseMove, this, &TPatternForm::MapRangedMouseMove);
    // The signal comes only while Panel9 has the custom context menu policy. Its position is
    // relative to Panel9, hence the conversion to screen coordinates, and popup returns at once
    // without waiting for a choice.
    connect(Panel9, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { MapRangedPopupMenu->popup(Panel9->mapToGlobal(pos)); });
    connect(ColorBarShift, &TColorBar::MouseUp, this, &TPatternForm::ColorBarShiftMouseUp);
    connect(UndoButton, &QToolButton::clicked, this, &TPatternForm::UndoButtonClick);
    connect(NormalButton, &QToolButton::clicked, this, &TPatternForm::NormalButtonClick);
    connect(EraserButton, &QToolButton::clicked, this, &TPatternForm::EraserButtonClick);
    connect(ColorShiftButton, &QToolButton::clicked, this, &TPatternForm::ColorShiftButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TPatternForm::Button1Click);
    connect(Scale1Button, &QPushButton::clicked, this, &TPatternForm::Scale1ButtonClick);
    // valueChanged also fires when code sets a different value, so setting the spin box from code
    // runs ScaleSpinChange as well.
    connect(ScaleSpin, &QSpinBox::valueChanged, this, &TPatternForm::ScaleSpinChange);
    // activated fires only for a choice by the user, even of the entry already shown. Filling the
    // list or calling setCurrentIndex from code therefore does not load a palette over the one
    // being edited.
    connect(PatternCombo, &QComboBox::activated, this, &TPatternForm::PatternComboChange);
    // The button and the menu's Touteffacer1 action share one handler, so both clear in the same
    // way.
    connect(SpeedButton2, &QToolButton::clicked, this, &TPatternForm::Touteffacer1Click);
    connect(SurpriseButton, &QToolButton::clicked, this, &TPatternForm::SurpriseButtonClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TPatternForm::StorePatternButtonClick);
    connect(ImportButton, &QPushButton::clicked, this, &TPatternForm::ImportButtonClick);
    // toggled fires on a change made by code too, but not when the state stays the same. The
    // option is written to the record first, so Interpolate runs with the new value.
    connect(RepeatCheck, &QCheckBox::toggled, this, [this](bool on) {
        FColorBarsData.Repeat = on;
        Interpolate();
    });
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TPatternForm::HelpButtonClick);
    // The lambdas read FPopupBar when the action is chosen, not when they are connected, so it has
    // to name the cursor concerned before the menu opens and until the action has run.
    connect(Copier1, &QAction::triggered, this, [this] { Copier1Click(FPopupBar); });
    connect(Modifiercouleur1, &QAction::triggered, this, [this] { Modifiercouleur1Click(FPopupBar); });
    connect(Effacer1, &QAction::triggered, this, [this] { Effacer1Click(FPopupBar); });
    connect(Coller1, &QAction::triggered, this, &TPatternForm::Coller1Click);
    connect(Touteffacer1, &QAction::triggered, this, &TPatternForm::Touteffacer1Click);
}
