/*
 * The skin chooser and the About window: a frameless modal dialog that draws its outline,
 * check-box glyphs, captions and two buttons into `windowBuffer` and copies that buffer to the
 * screen in paintEvent. FormShow picks the face by skinWindowMode: mode 0 fills the two lists from
 * the owner's skin folders and shows GroupBox1 with the board and piece previews, while any other
 * mode shows Panel1 with the logo and labels. Presses, moves and releases on the dialog, and
 * through the event filter on its frames, reach FormMouseDown, FormMouseMove and FormMouseUp,
 * which hit-test the buttons and boxes and otherwise drag the window. OK on the skin face writes
 * the choices into the owner's settings and game, then lays the window out again and reloads the
 * skin before closing. The back buffer and the pictures follow the density of the screen through
 * AdoptScreenRatio.
 */
#include "shell/form2.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "shell/form1.h"

namespace zervik {

namespace {

// Tops of the two buttons, OK then Cancel, on the skin face and on the About face; FormShow places
// the buttons at these values.
constexpr int kButtonsSkinY0 = 250;
constexpr int kButtonsSkinY1 = 275;
constexpr int kButtonsAboutY0 = 260;
constexpr int kButtonsAboutY1 = 325;
constexpr int kGlyphSize = 9;
// Side of both lists and of the board preview, and also the size of the piece cut from the board
// picture for that preview.
constexpr int kPreviewSize = 120;

// Piece previews on the board preview's four squares: black knight and pawn
// above, white knight and pawn below.
constexpr std::array<const char*, 4> kPreviewFiles = {"bknight.bmp", "bpawn.bmp", "wknight.bmp",
                                                      "wpawn.bmp"};
// Corners in GroupBox1 coordinates, paired by index with kPreviewFiles; (152, 24) is impreview's
// own corner and the others lie 60 pixels further on, half of kPreviewSize, so each piece falls on
// one quarter of the preview.
constexpr std::array<QPoint, 4> kPreviewPlaces = {QPoint(152, 24), QPoint(212, 24), QPoint(152, 84),
                                                  QPoint(212, 84)};

// The label belongs to `parent` under Qt ownership and takes the size of its text through
// adjustSize.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, const QFont& font) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->move(x, y);
  label->adjustSize();
  return label;
}

}  // namespace

// The dialog has no parent widget and keeps only a reference to the owner, so the owner must
// outlive it. The ratio is set before CreateControls because ShowLogo there already reads
// surfaceRatio_.
TForm2::TForm2(TForm1& owner)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), owner_(owner) {
  setWindowTitle(QStringLiteral("Zervik"));
  setFont(owner_.windowFont);
  setModal(true);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  surfaceRatio_ = SurfaceRatioFor(devicePixelRatio());
  CreateControls();
  SetClientSize(kDesignWidth, 312);
  FormCreate();
}

void TForm2::CreateControls() {
  QPalette face = palette();
  face.setColor(QPalette::Window, ToQColor(clPanelFace));
  setPalette(face);
  const QFont& font = owner_.windowFont;

  GroupBox1 = new QGroupBox(QStringLiteral("Скин"), this);
  GroupBox1->setFont(font);
  GroupBox1->setGeometry(16, 16, 425, 161);
  GroupBox1->hide();

  // The two lists: flat, without a border. A click reaches the handler
  // once the clicked entry is selected: the current row changes first.
  const auto makeList = [&](int left, QColor background, void (TForm2::*click)()) {
    auto* list = new QListWidget(GroupBox1);
    list->setGeometry(left, 24, kPreviewSize, kPreviewSize);
    list->setFrameShape(QFrame::NoFrame);
    QPalette colours = list->palette();
    colours.setColor(QPalette::Base, background);
    list->setPalette(colours);
    list->setFont(font);
    connect(list, &QListWidget::itemSelectionChanged, this, [this, click] { (this->*click)(); });
    return list;
  };
  lb2 = makeList(16, ToQColor(clPanelFace), &TForm2::lb2Click);

  impreview = new QLabel(GroupBox1);
  impreview->setGeometry(152, 24, kPreviewSize, kPreviewSize);
  // The preview labels are made after impreview, so as later siblings they stack above it;
  // LoadPiecePreviews raises them again.
  for (std::size_t i = 0; i < imprev.size(); ++i) {
    imprev[i] = new QLabel(GroupBox1);
    imprev[i]->move(kPreviewPlaces[i]);
    imprev[i]->setAttribute(Qt::WA_TranslucentBackground);
  }

  lb = makeList(288, Qt::white, &TForm2::lbClick);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(8, 8, 281, 241);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(2);
  Panel1->hide();
  logo = new QLabel(Panel1);
  logo->setGeometry(8, 8, 265, 93);
  TBitmapResult logoPicture =
      LoadBitmapResource(owner_.BitmapPrefix() + QStringLiteral("logo.bmp"));
  // When the logo resource fails, logoBitmap stays null and ShowLogo clears the picture, with no
  // error box.
  if (auto* picture = std::get_if<QImage>(&logoPicture)) logoBitmap = *picture;
  ShowLogo();
  ProductName = MakeLabel(Panel1, QStringLiteral("Zervik 1.1"), 8, 120, font);
  MakeLabel(Panel1, QStringLiteral("Программа:"), 8, 152, font);
  MakeLabel(Panel1, QStringLiteral("Команда Zervik"), 80, 152, font);
  MakeLabel(Panel1, QStringLiteral("Скины:"), 8, 192, font);
  MakeLabel(Panel1, QStringLiteral("Команда Zervik"), 80, 192, font);

  // Presses, moves and releases on these go to the window's own handlers,
  // in the coordinates of the control, so a drag may start anywhere.
  for (QWidget* widget : std::initializer_list<QWidget*>{GroupBox1, Panel1, logo}) {
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
  }
}

void TForm2::SetClientSize(int width, int height) {
  // Each resize makes a blank buffer in the face colour, so DrawSkinWindow(0) has to follow before
  // the next paint shows anything else.
  setFixedSize(width, height);
  windowBuffer = MakeSurface(width, height, clPanelFace, surfaceRatio_);
}

// Returns at once when the density is unchanged, since paintEvent calls it on every paint;
// otherwise the buffer and every picture are rebuilt at the new ratio.
void TForm2::AdoptScreenRatio() {
  const qreal ratio = SurfaceRatioFor(devicePixelRatio());
  if (ratio == surfaceRatio_) return;
  surfaceRatio_ = ratio;
  windowBuffer = MakeSurface(width(), height(), clPanelFace, surfaceRatio_);
  DrawSkinWindow(0);
  ShowLogo();
  ShowBoardPreview();
  ShowPiecePreviews();
}

void TForm2::ShowLogo() {
  logo->setPixmap(logoBitmap.isNull() ? QPixmap()
                                      : QPixmap::fromImage(PictureAt(logoBitmap, surfaceRatio_)));
}

void TForm2::ShowBoardPreview() {
  impreview->setPixmap(boardPreview.isNull()
                           ? QPixmap()
                           : QPixmap::fromImage(PictureAt(boardPreview, surfaceRatio_)));
}

void TForm2::ShowPiecePreviews() {
  for (std::size_t i = 0; i < imprev.size(); ++i) {
    const TPiecePicture& picture = piecePreviews[i];
    // An empty slot shrinks to 0 x 0, so no picture of an earlier set stays over the board
    // preview.
    if (picture.IsEmpty()) {
      imprev[i]->clear();
      imprev[i]->resize(0, 0);
      continue;
    }
    // Drawn with its transparency over the board preview, at the window's
    // density.
    const QSize device =
        DeviceRect(TRect{0, 0, picture.Width(), picture.Height()}, surfaceRatio_).size();
    QImage shown = picture.ImageFor(device, surfaceRatio_);
    shown.setDevicePixelRatio(surfaceRatio_);
    imprev[i]->setPixmap(QPixmap::fromImage(shown));
    // The size stays in logical pixels; the pixmap carries the ratio and keeps the device detail.
    imprev[i]->resize(picture.Width(), picture.Height());
  }
}

void TForm2::CentreOnScreen() {
  // Over the main window, wherever it stands, and kept on that window's
  // screen.
  const QRect owner = owner_.frameGeometry();
  QPoint topLeft(owner.center().x() - width() / 2, owner.center().y() - height() / 2);
  QScreen* screen =
      owner_.QWidget::screen() ? owner_.QWidget::screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    // The upper bound is raised to the lower one so std::clamp always gets lo <= hi: with an area
    // spanning 0..1919 and a width of 2000, 1920 - 2000 = -80 becomes 0 and the window is pinned
    // at the left edge.
    topLeft.setX(
        std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
    topLeft.setY(
        std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
  }
  move(topLeft);
}

void TForm2::FormCreate() {
  for (TSkinButton& button : buttons) button = TSkinButton{};
  checkBoxCaption = QStringLiteral("Рисовать обозначения горизонталей и вертикалей");
  checkBoxWidth = TextWidth(owner_.windowFont, checkBoxCaption);
  checkBoxHeight = TextHeight(owner_.windowFont);
  checkBoxY = kCheckBoxTop;
  checkBoxX = kDesignWidth / 2 - checkBoxWidth / 2;
  hintBoxCaption = QStringLiteral("Показывать ходы выбранной фигуры");
  hintBoxWidth = TextWidth(owner_.windowFont, hintBoxCaption);
  hintBoxY = kHintBoxTop;
  // Left-aligned with the box above, so the two glyphs stand in a column.
  hintBoxX = checkBoxX;
}

// Blocks until done() is called, which Close does.
void TForm2::ShowModal() {
  // The modal loop runs Qt's event loop: timers and sockets keep working.
  exec();
}

// FormShow runs before the base show, so the size, position and content are ready before the
// window appears. The watchingScreen_ flag keeps the connection to a single one across repeated
// shows.
void TForm2::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
  // The density follows the screen the window is on.
  if (QWindow* window = windowHandle(); window && !watchingScreen_) {
    connect(window, &QWindow::screenChanged, this, [this] { AdoptScreenRatio(); });
    watchingScreen_ = true;
  }
  AdoptScreenRatio();
}

// Only a selected current entry counts; when FormShow found no matching name the current row has
// no selection, and the result is empty.
QString TForm2::SelectedText(const QListWidget* list) const {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

// The preview is cleared first, so no selection or a failed load (after LoadPicture's error box)
// leaves it blank. The copy at (5, 5) skips the board's margin.
void TForm2::LoadBoardPreview() {
  boardPreview = QImage();
  const QString board = SelectedText(lb2);
  if (!board.isEmpty()) {
    QImage picture;
    // The board's top-left 2 x 2 squares, without the margin.
    if (owner_.LoadPicture(TSkinFolders::BoardPath(board), picture))
      boardPreview = picture.copy(5, 5, kPreviewSize, kPreviewSize);
  }
  ShowBoardPreview();
}

void TForm2::LoadPiecePreviews() {
  const QString set = SelectedText(lb);
  for (std::size_t i = 0; i < imprev.size(); ++i) {
    // Cleared before each load, so a file that fails leaves its slot empty rather than holding the
    // previous set's piece.
    piecePreviews[i].Clear();
    QImage picture;
    if (!set.isEmpty() &&
        owner_.LoadPicture(TSkinFolders::PiecePath(set, QString::fromLatin1(kPreviewFiles[i])),
                           picture))
      piecePreviews[i].Assign(picture);
    imprev[i]->raise();
  }
  ShowPiecePreviews();
}

void TForm2::FormShow() {
  // A drag left running when the window last closed does not carry over.
  windowDragging = false;
  if (skinWindowMode == 0) {
    // The boxes work on copies; the settings change only when OK is pressed.
    drawCoordinatesChoice = owner_.settings.drawCoordinates;
    moveHintsChoice = owner_.settings.showMoveTargets;
    SetClientSize(kSkinFaceWidth, kSkinFaceHeight);
    CentreOnScreen();

    const auto fill = [](QListWidget* list, const QStringList& names, const QString& current) {
      // The blocker keeps filling and selecting from firing lbClick or lb2Click; the previews are
      // loaded explicitly once both lists are filled.
      const QSignalBlocker quiet(list);
      list->clear();
      list->addItems(names);
      // Exact comparison, letter case included; no entry, no selection.
      const int row = names.indexOf(current);
      list->setCurrentRow(row);
      if (row < 0) list->clearSelection();
    };
    fill(lb, owner_.skins.PieceSets(), QString::fromStdString(owner_.settings.pieceSetName));
    fill(lb2, owner_.skins.Boards(), QString::fromStdString(owner_.settings.boardName));
    // Runs after both lists are filled, because the previews read their selections.
    LoadBoardPreview();
    LoadPiecePreviews();

    Panel1->hide();
    GroupBox1->show();
    const int x = width() / 2 - kButtonWidth / 2;
    buttons[0] = TSkinButton{x, kButtonsSkinY0, QStringLiteral("ОК"), true, clBlack};
    buttons[1] = TSkinButton{x, kButtonsSkinY1, QStringLiteral("Отмена"), true, clBlack};
  } else {
    SetClientSize(kAboutFaceWidth, kAboutFaceHeight);
    CentreOnScreen();
    Panel1->show();
    GroupBox1->hide();
    const int x = kAboutFaceWidth / 2 - kButtonWidth / 2;
    buttons[0] = TSkinButton{x, kButtonsAboutY0, QStringLiteral("ОК"), true, clBlack};
    // On the About face only OK is enabled; the Cancel area is neither drawn nor acted on.
    buttons[1] = TSkinButton{x, kButtonsAboutY1, QStringLiteral("Отмена"), false, clBlack};
  }
  // Needed after SetClientSize, which left the buffer blank.
  DrawSkinWindow(0);
}

void TForm2::DrawSkinWindow(int mode) {
  {
    QPainter painter(&windowBuffer);
    painter.setFont(owner_.windowFont);
    // The face is judged by which frame is visible, not by skinWindowMode.
    const bool skinFace = !GroupBox1->isHidden();
    // Mode 0 repaints everything; mode 1 draws only the glyphs and buttons over what the buffer
    // already holds.
    if (mode == 0) {
      painter.fillRect(windowBuffer.rect(), ToQColor(clPanelFace));
      // The closed outline through (1, 1) and (width - 2, height - 2).
      OutlineRect(painter, TRect{1, 1, width() - 1, height() - 1}, ToQColor(clPanelBorder));
      if (skinFace) {
        painter.setPen(ToQColor(clBlack));
        TextOutAt(painter, checkBoxX, checkBoxY, checkBoxCaption);
        TextOutAt(painter, hintBoxX, hintBoxY, hintBoxCaption);
      }
    }
    if (skinFace && !owner_.checkBoxBitmap.isNull()) {
      const auto glyph = [&](int x, int y, bool checked) {
        // The glyph stands 13 pixels left of its caption and 2 pixels down. Its source is the
        // first 9 x 9 cell of checkBoxBitmap when checked and the next cell, from x = 9, when
        // unchecked.
        DrawPicture(painter, TRect{x - 13, y + 2, x - 13 + kGlyphSize, y + 2 + kGlyphSize},
                    owner_.checkBoxBitmap, QRect(checked ? 0 : kGlyphSize, 0, kGlyphSize, kGlyphSize));
      };
      glyph(checkBoxX, checkBoxY, drawCoordinatesChoice);
      glyph(hintBoxX, hintBoxY, moveHintsChoice);
    }
    const int th = TextHeight(owner_.windowFont);
    for (const TSkinButton& button : buttons) {
      // Disabled buttons are not drawn at all.
      if (!button.enabled) continue;
      // The face goes under the caption in both modes, as on the menu bar.
      DrawPicture(painter, button.x, button.y, owner_.buttonBitmap);
      painter.setPen(ToQColor(button.colour));
      TextOutAt(painter,
                button.x + kButtonWidth / 2 - TextWidth(owner_.windowFont, button.caption) / 2,
                button.y + kButtonHeight / 2 - th / 2, button.caption);
    }
  }
  update();
}

void TForm2::paintEvent(QPaintEvent* event) {
  // A change of density that no screen change announced.
  AdoptScreenRatio();
  QPainter painter(this);
  // Copies only the rectangles of the exposed region.
  for (const QRect& area : event->region()) ShowArea(painter, windowBuffer, area);
}

void TForm2::lbClick() { LoadPiecePreviews(); }

void TForm2::lb2Click() { LoadBoardPreview(); }

// Ends the exec loop in ShowModal.
void TForm2::Close() { done(QDialog::Accepted); }

void TForm2::FormMouseDown(Qt::MouseButton, int X, int Y) {
  bool taken = false;
  // The bounds are strict, so a button's edge pixels miss: with button.x = 100, X = 100 misses and
  // X = 101 hits.
  for (int i = 0; i < 2; ++i) {
    const TSkinButton& button = buttons[i];
    if (!(button.x < X && X < button.x + kButtonWidth && button.y < Y &&
          Y < button.y + kButtonHeight))
      continue;
    // Set before the enabled test, so a press on a disabled button still starts no drag.
    taken = true;
    if (!button.enabled) continue;
    if (skinWindowMode == 0) {
      if (i == 0) {
        // A list without a selection keeps the name it had.
        const QString set = SelectedText(lb);
        const QString board = SelectedText(lb2);
        if (!set.isEmpty()) owner_.settings.pieceSetName = set.toStdString();
        if (!board.isEmpty()) owner_.settings.boardName = board.toStdString();
        owner_.settings.drawCoordinates = drawCoordinatesChoice;
        owner_.settings.showMoveTargets = moveHintsChoice;
        owner_.game.showMoveTargets = moveHintsChoice;
        // ApplyLayout comes first so that LoadSkinChecked, through CreateBoardCanvases, builds the
        // canvases at the new board position.
        owner_.ApplyLayout();
        // A skin that fails to load leaves the window open.
        if (!owner_.LoadSkinChecked()) return;
      }
      // Cancel (i == 1) reaches here too and closes without writing anything; in both cases the
      // owner's dialog panel, if plugged in, is then painted again.
      Close();
      if (owner_.seams.dialogPanel) owner_.seams.dialogPanel->PaintDialogPanel(true);
      return;
    }
    // On the About face only OK closes the window; the loop moves on for any other button.
    if (i == 0) {
      Close();
      return;
    }
  }
  // The hit area starts 13 pixels left of the caption, so a press on the glyph also toggles the
  // box.
  if (!GroupBox1->isHidden() && checkBoxX - 13 < X && X < checkBoxX + checkBoxWidth &&
      checkBoxY < Y && Y < checkBoxY + checkBoxHeight) {
    taken = true;
    drawCoordinatesChoice = !drawCoordinatesChoice;
    DrawSkinWindow(1);
  }
  if (!GroupBox1->isHidden() && hintBoxX - 13 < X && X < hintBoxX + hintBoxWidth &&
      hintBoxY < Y && Y < hintBoxY + checkBoxHeight) {
    taken = true;
    moveHintsChoice = !moveHintsChoice;
    DrawSkinWindow(1);
  }
  // A press on nothing clickable starts a drag, measured from the point of the press.
  if (!taken) {
    windowDragging = true;
    dragStartX = X;
    dragStartY = Y;
  }
}

void TForm2::FormMouseMove(int X, int Y) {
  // Each button turns blue while the pointer is over it and is enabled, and black again once the
  // pointer leaves; every change repaints in mode 1.
  for (TSkinButton& button : buttons) {
    const bool inside =
        button.x < X && X < button.x + kButtonWidth && button.y < Y && Y < button.y + kButtonHeight;
    if (inside && button.enabled) {
      button.colour = clBlue;
      DrawSkinWindow(1);
    } else if (button.colour == clBlue) {
      button.colour = clBlack;
      DrawSkinWindow(1);
    }
  }
  // X and Y are in coordinates that move with the window, so shifting by the offset from the press
  // point keeps that point under the pointer.
  if (windowDragging) move(x() + X - dragStartX, y() + Y - dragStartY);
}

void TForm2::FormMouseUp(Qt::MouseButton, int, int) { windowDragging = false; }

void TForm2::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseDown(event->button(), p.x(), p.y());
}

void TForm2::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseMove(p.x(), p.y());
}

void TForm2::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseUp(event->button(), p.x(), p.y());
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  // Mouse event types other than the three below, such as a double click, fall through to the base
  // filter.
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse) return QDialog::eventFilter(watched, event);
  const QPoint p = mouse->position().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      FormMouseDown(mouse->button(), p.x(), p.y());
      // Returning true consumes the event, so the frames themselves never handle it.
      return true;
    case QEvent::MouseMove:
      FormMouseMove(p.x(), p.y());
      return true;
    case QEvent::MouseButtonRelease:
      FormMouseUp(mouse->button(), p.x(), p.y());
      return true;
    default:
      return QDialog::eventFilter(watched, event);
  }
}

}  // namespace zervik
