// Image export: the extension rule, BMP and JPEG files, the quality dialog, failures.
#include "document/ImageExport.h"

#include "DocumentFixture.h"
#include "common/FileSizeLimit.h"
#include "common/TestEnvironment.h"
#include "document/JPEGQualityDialog.h"
#include "document/Kestrova.h"
#include "engine/BitmapRanged.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// A picture whose every pixel differs from its neighbours.
QImage Pattern(int width, int height)
{
    // QImage equality also compares pixel formats, so this RGB32 is what the tests convert files
    // back to before comparing. One step in x moves red by 7 and one step in y moves green by 13,
    // both modulo 256: pixel (36, 22) is (252, 30, 34).
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) * 5 % 256));
    return image;
}

// Gives the reference for the JPEG tests: the same picture encoded in memory by Qt at a known
// quality. Decoding both this and the saved file puts the same loss on both sides, so the pixels
// can be compared for equality.
QByteArray JpegBytes(const QImage& image, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

// The picture is set straight into the document's image, so most tests save without any
// computation. SaveImageAs is called with a full path under dir, and Files() then shows what the
// save left there.
class ImageExportTest : public DocumentFixture<> {
protected:
    void SetUp() override
    {
        // A new folder for each test, so that Files() lists only what that test wrote.
        dir = testenv::NewTempDir();
        doc = std::make_unique<TKestrova>(&host);
        doc->Image().SetImage(Pattern(37, 23));
    }
    QString Path(const QString& name) const { return dir + QLatin1Char('/') + name; }
    // Hidden files are included so that a leftover temporary file with a dot name would show.
    // Subfolders are not listed, nor are FIFOs, which QDir gives only with QDir::System. The order
    // is case-sensitive: "VUE.BMP" comes before "vue.jpg".
    QStringList Files() const
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString dir;
};

// Checks the rule on names alone; no file is touched. What follows the last dot of the file name
// decides, so "vue.bmp.txt" is unknown though it contains ".bmp".
TEST(ImageExportFormat, FollowsTheLastExtensionInAnyCase)
{
    const struct {
        const char* Name;
        TImageExportFormat Format;
    } cases[] = {
        {"VUE.BMP", efBmp},
        {"vue.Bmp", efBmp},
        {"/tmp/a.b/vue.bmp", efBmp},
        {"vue.jpg", efJpeg},
        {"VUE.JPG", efJpeg},
        {"vue.jpeg", efJpeg},
        {"vue.png", efPng},
        {"VUE.PNG", efPng},
        {"vue.tif", efUnknown},
        {"vue.gif", efGif},
        {"vue.bmp.txt", efUnknown},
        {"/home/moi/mes.images/vue", efUnknown}, // the "." is in a folder's name
        {"c:mes.images:vue", efUnknown},
        {"vue", efUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageExportFormat(QString::fromUtf8(c.Name)), c.Format) << c.Name;
}

TEST_F(ImageExportTest, BmpAndJpegFilesHoldTheImage)
{
    const QImage image = doc->Image().Image();
    for (const char* name : {"VUE.BMP", "vue2.Bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(doc->SaveImageAs(Path(name)));
        QImageReader reader(Path(name));
        // Asked before read(): once the device has been read, QImageReader may return an empty
        // format.
        EXPECT_EQ(reader.format(), "bmp");
        EXPECT_TRUE(reader.read().convertToFormat(QImage::Format_RGB32) == image);
    }

    // JPEG: the quality dialog is shown, its value is the one used (80 the first time).
    int shown = 0;
    // The hook answers in place of the user and leaves the spin box alone, so the quality used is
    // the one the dialog opened with.
    SetModalHook([&](QDialog* dialog) {
        EXPECT_EQ(dialog, JPEGQualityWindow());
        ++shown;
        return int(mrOk);
    });
    ASSERT_TRUE(doc->SaveImageAs(Path("vue.jpg")));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(QImage::fromData(testenv::ReadBytes(Path("vue.jpg"))), QImage::fromData(JpegBytes(image, 80)));
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    // No temporary file is left beside the images.
    EXPECT_EQ(Files(), QStringList({"VUE.BMP", "vue.jpg", "vue2.Bmp"}));
}

// The dialog is one shared object and its spin box holds the last quality from one save to the
// next, across tests too.
TEST_F(ImageExportTest, QualityDialogKeepsTheLastValue)
{
    TJPEGQualityDialog* dialog = JPEGQualityWindow();
    EXPECT_EQ(dialog->windowTitle(), "Format JPEG");
    EXPECT_EQ(dialog->QualitySpinEdit->minimum(), 1);
    EXPECT_EQ(dialog->QualitySpinEdit->maximum(), 100);
    EXPECT_EQ(dialog->QualitySpinEdit->singleStep(), 10);
    EXPECT_TRUE(dialog->CancelBtn->isHidden());

    const QImage image = doc->Image().Image();
    QList<int> offered;
    // Captured by reference, so each save can leave another value behind. The first opens on 80
    // and leaves 30, the second opens on 30 and leaves 95, the third opens on 95: hence 80, 30, 95
    // in offered.
    int next = 30;
    SetModalHook([&](QDialog* d) {
        auto* q = static_cast<TJPEGQualityDialog*>(d);
        offered << q->QualitySpinEdit->value();
        q->QualitySpinEdit->setValue(next);
        return int(mrCancel); // however it is closed, its value counts
    });
    ASSERT_TRUE(doc->SaveImageAs(Path("a.jpg")));
    next = 95;
    ASSERT_TRUE(doc->SaveImageAs(Path("b.jpg")));
    ASSERT_TRUE(doc->SaveImageAs(Path("c.jpg")));
    EXPECT_EQ(offered, QList<int>({80, 30, 95}));
    // The pixels are those of the quality chosen (the files also carry the view as text).
    EXPECT_EQ(QImage::fromData(testenv::ReadBytes(Path("a.jpg"))), QImage::fromData(JpegBytes(image, 30)));
    EXPECT_EQ(QImage::fromData(testenv::ReadBytes(Path("b.jpg"))), QImage::fromData(JpegBytes(image, 95)));
    QSpinBox* spin = dialog->QualitySpinEdit;
    spin->setValue(80); // leave the dialog as the next test expects it
}

// Each refused name must give exactly one message. GIF is a known format that is not written, so
// it gets an information message where the unknown extensions get an error.
TEST_F(ImageExportTest, OtherExtensionsWriteNothingAndSaySo)
{
    const struct {
        const char* Name;
        const char* Text;
        TMsgDlgType Type;
    } cases[] = {
        {"vue.tif", "Format de fichier non reconnu.", mtError},
        {"vue.pngx", "Format de fichier non reconnu.", mtError},
        {"vue.gif", "Pas encore implementé.", mtInformation},
        {"mes.images/vue", "Format de fichier non reconnu.", mtError},
    };
    // The folder has to exist, so that the only thing wrong with "mes.images/vue" is its missing
    // extension.
    ASSERT_TRUE(QDir(dir).mkdir("mes.images"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testenv::Messages().Clear();
        EXPECT_FALSE(doc->SaveImageAs(Path(QString::fromUtf8(c.Name))));
        ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
        const TMessage& m = testenv::Messages().Messages[0];
        EXPECT_EQ(m.Text, QString::fromUtf8(c.Text));
        EXPECT_EQ(m.Type, c.Type);
        EXPECT_EQ(m.Buttons, mbOK);
    }
    EXPECT_TRUE(Files().isEmpty());
    // Files() does not look into subfolders, so this one is checked by itself.
    EXPECT_TRUE(QDir(Path("mes.images")).isEmpty());
}

TEST_F(ImageExportTest, UnwritableTargetIsNamedAndAnExistingFileKept)
{
    ASSERT_TRUE(QDir(dir).mkdir("dossier.bmp"));
    // Opening a FIFO for writing normally blocks until a reader opens it, so a save that went as
    // far as opening this one would hang the test. The link checks that the refusal looks at the
    // target and not at the link's own name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("tube.bmp")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Path("tube.bmp"), Path("lien.jpg")));
    // Each target fails for its own reason. The last name has 304 characters, beyond the 255 bytes
    // that common file systems allow for one name.
    const struct {
        QString Name;
        const char* Reason;
    } cases[] = {
        {Path("absent/vue.bmp"), "Le dossier n'existe pas."},
        {Path("dossier.bmp"), "Ce nom est celui d'un dossier."},
        {Path("tube.bmp"), "Ce nom n'est pas celui d'un fichier ordinaire."},
        {Path("lien.jpg"), "Ce nom n'est pas celui d'un fichier ordinaire."},
        {Path(QString(300, QLatin1Char('v')) + ".bmp"), "Le nom du fichier est trop long."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        testenv::Messages().Clear();
        EXPECT_FALSE(doc->SaveImageAs(c.Name));
        ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
        const TMessage& m = testenv::Messages().Messages[0];
        EXPECT_EQ(m.Text, "Impossible d'enregistrer l'image dans le fichier\r" + c.Name + "\r" +
                              QString::fromUtf8(c.Reason));
        EXPECT_EQ(m.Type, mtError);
    }
    // The FIFO and the link to it are left as they were, and nothing was written.
    EXPECT_EQ(QFileInfo(Path("lien.jpg")).symLinkTarget(), Path("tube.bmp"));
    // Removes the link itself, not the FIFO it points to.
    QFile::remove(Path("lien.jpg"));
    EXPECT_FALSE(QFileInfo(Path("tube.bmp")).isFile());
    QFile::remove(Path("tube.bmp"));
    EXPECT_EQ(Files(), QStringList());

    // A protected file, and a file in a protected folder, stay as they were (for a user whom
    // permissions stop).
    testenv::WriteBytes(Path("old.bmp"), "old");
    // Read-only for its owner, which stops an ordinary user but not a privileged one such as root;
    // the probe below tells them apart.
    QFile::setPermissions(Path("old.bmp"), QFile::ReadOwner);
    QFile probe(Path("old.bmp"));
    // Append matters: WriteOnly alone would truncate the file and lose the "old" that the checks
    // below look for.
    const bool privileged = probe.open(QIODevice::WriteOnly | QIODevice::Append);
    probe.close();
    if (privileged) {
        QFile::setPermissions(Path("old.bmp"), QFile::ReadOwner | QFile::WriteOwner);
        GTEST_SKIP() << "permissions do not stop this user";
    }
    testenv::Messages().Clear();
    EXPECT_FALSE(doc->SaveImageAs(Path("old.bmp")));
    EXPECT_EQ(testenv::ReadBytes(Path("old.bmp")), "old");
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_TRUE(testenv::Messages().Messages[0].Text.endsWith("\rLe fichier est protégé en écriture."));

    // The file becomes writable again before its folder is protected, so the folder is the only
    // reason left for the second refusal.
    QFile::setPermissions(Path("old.bmp"), QFile::ReadOwner | QFile::WriteOwner);
    // Read and execute without write: the files in the folder can still be reached, but none can
    // be created, renamed or removed.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    testenv::Messages().Clear();
    EXPECT_FALSE(doc->SaveImageAs(Path("old.bmp")));
    // Given back before the checks, since a failing ASSERT leaves the test at once and would leave
    // a folder whose files cannot be removed.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(testenv::ReadBytes(Path("old.bmp")), "old");
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_TRUE(testenv::Messages().Messages[0].Text.endsWith("\rLe dossier est protégé en écriture."));
    EXPECT_EQ(Files(), QStringList({"old.bmp"}));
}

// A write the system refuses (here the file-size limit of the process) says why in French,
// and leaves the old file.
TEST_F(ImageExportTest, FailedWriteSaysWhyInFrench)
{
    testenv::WriteBytes(Path("vue.bmp"), "old");
    // 300 x 200 is 60,000 pixels, so the file passes the 1024-byte limit below even at one byte a
    // pixel.
    doc->Image().SetImage(Pattern(300, 200));
    // Declared outside the block so that the result outlives the limit object, which exists only
    // around the save.
    bool saved = true;
    {
        testenv::TFileSizeLimit limit(1024);
        // Without an active limit the save would simply succeed and the failure path would not be
        // tried.
        ASSERT_TRUE(limit.Active());
        saved = doc->SaveImageAs(Path("vue.bmp"));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(testenv::Messages().Texts(),
              QStringList{"Impossible d'enregistrer l'image dans le fichier\r" + Path("vue.bmp") +
                          "\rL'écriture a échoué (fichier trop grand pour le système)."});
    EXPECT_EQ(testenv::ReadBytes(Path("vue.bmp")), "old");
    EXPECT_EQ(Files(), QStringList{"vue.bmp"});
}

TEST_F(ImageExportTest, SaveDialogThenTheFileAtTheComputedSize)
{
    // A user-defined 640 x 480 image computed in a 300 x 200 window is exported at 640 x 480.
    doc->resize(300, 200);
    doc->show();
    QCoreApplication::processEvents();
    doc->SetMaxIter(20);
    // With window resolution off, the image takes the size of the rectangle set next instead of
    // that of the paint box.
    doc->SetWindowResolution(false);
    doc->SetImageRect({0, 0, 640, 480});
    doc->Compute();
    WaitForEnd();
    // The result of WaitForEnd is not used above, so this is what ends the test if the computation
    // is still running.
    ASSERT_FALSE(doc->Computing());

    SetModalHook([&](QDialog* dialog) {
        auto* fd = qobject_cast<QFileDialog*>(dialog);
        EXPECT_NE(fd, nullptr);
        // ASSERT macros return nothing and so cannot be used in a lambda that returns int; the
        // null case is left by hand, as a cancel.
        if (!fd)
            return int(mrCancel);
        EXPECT_EQ(fd->windowTitle(), "Enregistrer l'image");
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(fd->nameFilters(), QStringList({"Images Bitmap (*.bmp)", "Images JPEG (*.jpg)",
                                                  "Images PNG (*.png)", "Tous fichiers (*.*)"}));
        EXPECT_EQ(fd->defaultSuffix(), "bmp");
        EXPECT_FALSE(fd->testOption(QFileDialog::DontConfirmOverwrite));
        auto* box = fd->findChild<QDialogButtonBox*>();
        EXPECT_TRUE(box && box->button(QDialogButtonBox::Help));
        // Choosing the JPEG kind gives a name without extension the ".jpg" one.
        fd->selectNameFilter("Images JPEG (*.jpg)");
        // Qt emits filterSelected when the user picks a filter, not when selectNameFilter is
        // called, so the signal is sent by hand to make the default suffix follow.
        emit fd->filterSelected("Images JPEG (*.jpg)");
        EXPECT_EQ(fd->defaultSuffix(), "jpg");
        emit fd->filterSelected("Images Bitmap (*.bmp)");
        fd->selectFile(Path("poster.bmp"));
        return int(mrOk);
    });
    ASSERT_TRUE(doc->Enregistrerlimagesous1Click());
    const QImage written(Path("poster.bmp"));
    // The window is only 300 x 200, so this size can come only from the computed image, not from
    // what is on screen.
    EXPECT_EQ(written.size(), QSize(640, 480));
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) == doc->Image().Image());

    // Cancelled: nothing.
    SetModalHook([](QDialog*) { return int(mrCancel); });
    // A cancelled dialog returns false and adds no file: "poster.bmp" from the first save stays
    // alone.
    EXPECT_FALSE(doc->Enregistrerlimagesous1Click());
    EXPECT_EQ(Files(), QStringList({"poster.bmp"}));
}

} // namespace
