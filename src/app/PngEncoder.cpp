#include "app/PngEncoder.h"

#include "engine/PauseGate.h"
#include "engine/WorkerPool.h"

#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <zlib.h>

namespace {

using TBytes = std::vector<unsigned char>;

constexpr std::size_t WindowBytes = 32768; // deflate's window: what primes the next band
constexpr std::size_t ChunkHead = 8;       // a chunk's length and type
constexpr std::size_t BandBytes = 131072;  // the filtered rows compressed in one task

void PutU32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

void AppendU32(QByteArray& out, std::uint32_t v)
{
    unsigned char b[4];
    PutU32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

// A whole chunk: length, type, data, CRC of type and data.
void AppendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    AppendU32(out, std::uint32_t(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* typed = reinterpret_cast<const Bytef*>(out.constData() + start);
    AppendU32(out, std::uint32_t(crc32_z(0, typed, std::size_t(out.size() - start))));
}

// The two bytes that open the zlib stream (a 32 KiB window, the level's class).
void ZlibHeader(int level, unsigned char* out)
{
    const int levelClass = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
    const int cmf = 0x78;
    int flg = levelClass << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    out[0] = static_cast<unsigned char>(cmf);
    out[1] = static_cast<unsigned char>(flg);
}

// Signature, header, resolution and texts: everything before the pixels.
QByteArray HeadChunks(const QImage& image, bool alpha)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    AppendU32(ihdr, std::uint32_t(image.width()));
    AppendU32(ihdr, std::uint32_t(image.height()));
    ihdr.append(char(8));             // bits per channel
    ihdr.append(char(alpha ? 6 : 2)); // RGBA or RGB
    ihdr.append(3, char(0));          // deflate, adaptive filtering, no interlacing
    AppendChunk(out, "IHDR", ihdr);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        QByteArray phys;
        AppendU32(phys, std::uint32_t(image.dotsPerMeterX()));
        AppendU32(phys, std::uint32_t(image.dotsPerMeterY()));
        phys.append(char(1)); // per metre
        AppendChunk(out, "pHYs", phys);
    }
    for (const QString& key : image.textKeys()) {
        const QByteArray keyword = key.toLatin1();
        if (keyword.isEmpty() || keyword.size() > 79 || QString::fromLatin1(keyword) != key)
            continue;
        const QByteArray text = image.text(key).toUtf8();
        uLongf packedSize = compressBound(uLong(text.size()));
        QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(text.constData()), uLong(text.size()),
                      Z_BEST_COMPRESSION) != Z_OK)
            throw std::bad_alloc();
        packed.truncate(qsizetype(packedSize));
        QByteArray itxt = keyword;
        // Compressed (flag 1, method 0), no language tag, no translated keyword.
        itxt.append(char(0)).append(char(1)).append(char(0)).append(char(0)).append(char(0));
        itxt.append(packed);
        AppendChunk(out, "iTXt", itxt);
    }
    return out;
}

// One row to filter: its bytes, the row above (zeros above the image), bytes per pixel.
struct TRow {
    const unsigned char* Cur;
    const unsigned char* Prev;
    std::size_t N, Bpp;
};

// The filter's byte at i, from the byte to the left (a), above (b) and above left (c).
template <int Type> inline unsigned char Residual(unsigned char x, int a, int b, int c)
{
    if constexpr (Type == 0)
        return x;
    else if constexpr (Type == 1)
        return static_cast<unsigned char>(x - a);
    else if constexpr (Type == 2)
        return static_cast<unsigned char>(x - b);
    else if constexpr (Type == 3)
        return static_cast<unsigned char>(x - ((a + b) >> 1));
    else {
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predicted = ((pa <= pb) & (pa <= pc)) ? a : (pb <= pc ? b : c); // (no branch)
        return static_cast<unsigned char>(x - predicted);
    }
}

// Calls f(i, residual) for each byte of the row filtered with Type.
template <int Type, typename F> inline void ForEachResidual(const TRow& r, F&& f)
{
    const std::size_t head = std::min(r.Bpp, r.N);
    for (std::size_t i = 0; i < head; ++i)
        f(i, Residual<Type>(r.Cur[i], 0, r.Prev[i], 0));
    for (std::size_t i = head; i < r.N; ++i)
        f(i, Residual<Type>(r.Cur[i], r.Cur[i - r.Bpp], r.Prev[i], r.Prev[i - r.Bpp]));
}

template <int Type> void ApplyFilter(const TRow& r, unsigned char* out)
{
    out[0] = static_cast<unsigned char>(Type);
    ForEachResidual<Type>(r, [out](std::size_t i, unsigned char d) { out[i + 1] = d; });
}

// The five filters' costs (the sum of the filtered bytes taken as signed values, without
// their signs) in one pass over the row, in 16-bit arithmetic (the compiler makes one vector
// loop of it): a byte d taken as signed costs min(d, 256 - d); the sums are kept in 16 bits
// over stretches of 256 bytes (at most 128 each), then added up.
void CostsOf(const TRow& r, std::uint32_t* costs)
{
    std::uint32_t total[5] = {0, 0, 0, 0, 0};
    auto cost = [](int residual) {
        const std::uint16_t d = std::uint16_t(residual & 0xFF);
        return std::uint16_t(std::min<std::uint16_t>(d, std::uint16_t(256 - d)));
    };
    const std::size_t bpp = r.Bpp, head = std::min(bpp, r.N);
    for (std::size_t i = 0; i < head; ++i) {
        const int x = r.Cur[i], b = r.Prev[i];
        total[0] += cost(x);
        total[1] += cost(x);
        total[2] += cost(x - b);
        total[3] += cost(x - (b >> 1));
        total[4] += cost(x - b); // Paeth with nothing to the left predicts the byte above
    }
    const unsigned char* cur = r.Cur;
    const unsigned char* prev = r.Prev;
    constexpr std::size_t Stretch = 256;
    for (std::size_t from = head; from < r.N; from += Stretch) {
        const std::size_t to = std::min(r.N, from + Stretch);
        std::uint16_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        for (std::size_t i = from; i < to; ++i) {
            const std::int16_t x = cur[i], a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
            s0 = std::uint16_t(s0 + cost(x));
            s1 = std::uint16_t(s1 + cost(x - a));
            s2 = std::uint16_t(s2 + cost(x - b));
            s3 = std::uint16_t(s3 + cost(x - ((a + b) >> 1)));
            const std::int16_t pa = std::int16_t(std::abs(b - c)), pb = std::int16_t(std::abs(a - c)),
                               pc = std::int16_t(std::abs(a + b - 2 * c));
            const std::int16_t predicted = ((pa <= pb) & (pa <= pc)) ? a : (pb <= pc ? b : c);
            s4 = std::uint16_t(s4 + cost(x - predicted));
        }
        total[0] += s0;
        total[1] += s1;
        total[2] += s2;
        total[3] += s3;
        total[4] += s4;
    }
    std::copy(total, total + 5, costs);
}

// Filters one row into out: the filter type, then the filtered bytes. Adaptive: the filter of
// the smallest cost (the first of equal ones); otherwise every row is unfiltered.
void FilterRow(const TRow& r, bool adaptive, unsigned char* out)
{
    int best = 0;
    if (adaptive) {
        std::uint32_t costs[5];
        CostsOf(r, costs);
        for (int type = 1; type < 5; ++type)
            if (costs[type] < costs[best])
                best = type;
    }
    switch (best) {
    case 1:
        return ApplyFilter<1>(r, out);
    case 2:
        return ApplyFilter<2>(r, out);
    case 3:
        return ApplyFilter<3>(r, out);
    case 4:
        return ApplyFilter<4>(r, out);
    default:
        out[0] = 0;
        std::memcpy(out + 1, r.Cur, r.N);
    }
}

struct TPngJob {
    const QImage* Image = nullptr; // read for the rows of a format other than the direct ones
    const uchar* Bits = nullptr;   // the direct formats: the pixels, read in place
    qsizetype BytesPerLine = 0;
    int Width = 0;
    bool Alpha = false;
    bool Direct = false; // RGB32 or ARGB32: rows read from the image itself
    int Level = 1;
    std::size_t Bpp = 3;
    std::size_t RowBytes = 0; // filtered row without its filter byte
};

class TPngWorker : public TPoolWorker {
public:
    explicit TPngWorker(int level)
    {
        if (deflateInit2(&Z, level, Z_DEFLATED, -15, 8, level == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED) != Z_OK)
            throw std::bad_alloc();
    }
    ~TPngWorker() override { deflateEnd(&Z); }
    TPngWorker(const TPngWorker&) = delete;
    TPngWorker& operator=(const TPngWorker&) = delete;

    z_stream Z{};
    TBytes Filtered, Above, Current;
    QImage Converted;
};

class TPngBand : public TPoolTask {
public:
    TPngBand(const TPngJob& job, int first, int rows, bool last)
        : FJob(job), First(first), Rows(rows), Last(last)
    {
    }

    bool Run(TPoolWorker& worker) override
    {
        Encode(static_cast<TPngWorker&>(worker));
        return true;
    }

    const TPngJob& FJob;
    const int First, Rows;
    const bool Last;
    // The IDAT chunk without its CRC when last (the stream's checksum comes after), with it
    // otherwise; its length and type at the front.
    TBytes Out;
    uLong Adler = 1;
    std::size_t DataBytes = 0; // the filtered bytes of the band's rows

private:
    // Row y's bytes, RGB or RGBA; `from` is the first row of the converted rows.
    const unsigned char* RowBytes(TPngWorker& w, int y, int from) const
    {
        if (!FJob.Direct)
            return w.Converted.constScanLine(y - from);
        const auto* px = reinterpret_cast<const QRgb*>(FJob.Bits + y * FJob.BytesPerLine);
        unsigned char* out = w.Current.data();
        const int width = FJob.Width;
        if (FJob.Alpha) {
            for (int x = 0; x < width; ++x, out += 4) {
                out[0] = static_cast<unsigned char>(qRed(px[x]));
                out[1] = static_cast<unsigned char>(qGreen(px[x]));
                out[2] = static_cast<unsigned char>(qBlue(px[x]));
                out[3] = static_cast<unsigned char>(qAlpha(px[x]));
            }
        } else {
            for (int x = 0; x < width; ++x, out += 3) {
                out[0] = static_cast<unsigned char>(qRed(px[x]));
                out[1] = static_cast<unsigned char>(qGreen(px[x]));
                out[2] = static_cast<unsigned char>(qBlue(px[x]));
            }
        }
        return w.Current.data();
    }

    void Encode(TPngWorker& w)
    {
        const std::size_t n = FJob.RowBytes, stride = n + 1;
        // The rows before the band that prime the window, filtered again here.
        const int primeRows =
            First == 0 ? 0
                       : int(std::min<std::size_t>(std::size_t(First), (WindowBytes + stride - 1) / stride));
        const int from = First - primeRows;
        // The row above the first filtered one (zeros above the image).
        const int readFrom = from > 0 ? from - 1 : from;
        if (!FJob.Direct) {
            w.Converted = FJob.Image->copy(0, readFrom, FJob.Image->width(), First + Rows - readFrom)
                              .convertToFormat(FJob.Alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
            if (w.Converted.isNull())
                throw std::bad_alloc();
        }
        w.Filtered.resize(std::size_t(primeRows + Rows) * stride);
        w.Above.assign(n, 0);
        w.Current.resize(n);
        if (from > 0)
            std::memcpy(w.Above.data(), RowBytes(w, from - 1, readFrom), n);
        const bool adaptive = FJob.Level > 0;
        for (int y = from; y < First + Rows; ++y) {
            const unsigned char* cur = RowBytes(w, y, readFrom);
            FilterRow({cur, w.Above.data(), n, FJob.Bpp}, adaptive,
                      w.Filtered.data() + std::size_t(y - from) * stride);
            std::memcpy(w.Above.data(), cur, n);
        }
        const std::size_t primeBytes = std::size_t(primeRows) * stride;
        const unsigned char* data = w.Filtered.data() + primeBytes;
        DataBytes = std::size_t(Rows) * stride;
        Adler = adler32_z(1, data, DataBytes);

        if (deflateReset(&w.Z) != Z_OK)
            throw std::bad_alloc();
        if (primeBytes > 0) {
            const std::size_t dict = std::min(primeBytes, WindowBytes);
            deflateSetDictionary(&w.Z, w.Filtered.data() + primeBytes - dict, uInt(dict));
        }
        const std::size_t head = ChunkHead + (First == 0 ? 2 : 0);
        Out.resize(head + deflateBound(&w.Z, uLong(DataBytes)) + 64);
        if (First == 0)
            ZlibHeader(FJob.Level, Out.data() + ChunkHead);
        w.Z.next_in = const_cast<Bytef*>(data);
        w.Z.avail_in = uInt(DataBytes);
        const int flush = Last ? Z_FINISH : Z_SYNC_FLUSH;
        std::size_t used = head;
        for (;;) {
            if (used == Out.size())
                Out.resize(Out.size() * 2);
            w.Z.next_out = Out.data() + used;
            w.Z.avail_out = uInt(std::min<std::size_t>(Out.size() - used, 1u << 30));
            const std::size_t room = w.Z.avail_out;
            const int result = deflate(&w.Z, flush);
            used += room - w.Z.avail_out;
            if (result == Z_STREAM_ERROR)
                throw std::bad_alloc();
            if (Last ? result == Z_STREAM_END : (w.Z.avail_in == 0 && w.Z.avail_out > 0))
                break;
        }
        Out.resize(used);
        PutU32(Out.data(), std::uint32_t(used - ChunkHead));
        std::memcpy(Out.data() + 4, "IDAT", 4);
        if (!Last) {
            unsigned char crc[4];
            PutU32(crc, std::uint32_t(crc32_z(0, Out.data() + 4, used - 4)));
            Out.insert(Out.end(), crc, crc + 4);
        }
        w.Filtered.clear();
    }
};

bool WriteAll(QIODevice& device, const unsigned char* data, std::size_t size)
{
    return device.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

// Bands of about 128 KiB of filtered rows (a whole row at least), whatever the threads: the
// file's bytes are the same on every machine.
int RowsPerBand(std::size_t stride)
{
    return int(std::max<std::size_t>(1, (BandBytes + stride / 2) / stride));
}

} // namespace

struct TPngEncoding::TState {
    TPngJob Job;
    std::vector<std::unique_ptr<TPngBand>> Bands;
    std::size_t Submitted = 0; // the bands handed to the threads so far, in order
    int Height = 0;
    int Threads = 1;
    QImage::Format Format = QImage::Format_Invalid;
    TPauseGate Gate;
    const std::atomic<bool> Stop{false};
    std::unique_ptr<TWorkerPool> Pool;
    std::unique_ptr<TPngWorker> Own;

    void SubmitUpTo(int rows)
    {
        while (Submitted < Bands.size()) {
            TPngBand& band = *Bands[Submitted];
            if (band.First + band.Rows > rows)
                break;
            band.Key = Submitted++;
            Pool->Submit(band);
        }
    }
};

TPngEncoding::TPngEncoding(const QImage& image, int level, int threads) : F(std::make_unique<TState>())
{
    TPngJob& job = F->Job;
    job.Image = &image;
    job.Alpha = image.hasAlphaChannel();
    job.Direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    job.Bits = image.constBits();
    job.BytesPerLine = image.bytesPerLine();
    job.Width = image.width();
    job.Level = std::clamp(level, 0, 9);
    job.Bpp = job.Alpha ? 4 : 3;
    job.RowBytes = std::size_t(image.width()) * job.Bpp;
    F->Height = image.height();
    F->Format = image.format();
    F->Threads = threads > 0 ? threads : DefaultThreadCount();
    const int rowsPerBand = RowsPerBand(job.RowBytes + 1);
    for (int first = 0; first < F->Height; first += rowsPerBand) {
        const int rows = std::min(rowsPerBand, F->Height - first);
        F->Bands.push_back(std::make_unique<TPngBand>(job, first, rows, first + rows == F->Height));
    }
    F->Pool = std::make_unique<TWorkerPool>(
        std::min(F->Threads, std::max(int(F->Bands.size()), 1)) - 1,
        [level = job.Level] { return std::make_unique<TPngWorker>(level); }, F->Gate, nullptr, F->Stop);
    // Bands done ahead of the write wait for it: without compression they are as large as the
    // rows, so only a few are made ahead then.
    // Compressed, all of a picture's bands up to about 16 MiB of rows.
    const int ahead = 2 * F->Threads + 2;
    const int most = int(std::min<std::size_t>(F->Bands.size(), (std::size_t(16) << 20) / BandBytes));
    F->Pool->SetWindow(job.Level > 0 ? std::max(ahead, most) : ahead);
    F->Own = std::make_unique<TPngWorker>(job.Level);
    F->Own->Coordinator = true;
}

TPngEncoding::~TPngEncoding()
{
    if (F && F->Pool)
        F->Pool->Drain();
}

void TPngEncoding::RowsDone(int rows)
{
    // Other formats are converted band by band from the image given to Write.
    if (F->Job.Direct)
        F->SubmitUpTo(rows);
}

bool TPngEncoding::WriteUnguarded(const QImage& image, QIODevice& device)
{
    if (image.constBits() != F->Job.Bits || image.format() != F->Format || image.width() != F->Job.Width ||
        image.height() != F->Height || image.bytesPerLine() != F->Job.BytesPerLine) {
        // Not the pixels the bands were begun on: all of it again, on these.
        F->Pool->Drain();
        TPngEncoding fresh(image, F->Job.Level, F->Threads);
        return fresh.Write(image, device);
    }
    F->Job.Image = &image;
    const QByteArray head = HeadChunks(image, F->Job.Alpha);
    if (device.write(head) != head.size())
        return false;
    F->SubmitUpTo(F->Height);
    TWorkerPool& pool = *F->Pool;
    uLong adler = 1;
    for (std::unique_ptr<TPngBand>& band : F->Bands) {
        if (!pool.Await(*band, *F->Own))
            return false;
        pool.Release(*band);
        adler = adler32_combine(adler, band->Adler, z_off_t(band->DataBytes));
        TBytes& out = band->Out;
        if (band->Last) {
            // The stream's checksum ends the last chunk.
            unsigned char tail[4];
            PutU32(tail, std::uint32_t(adler));
            out.insert(out.end(), tail, tail + 4);
            PutU32(out.data(), std::uint32_t(out.size() - ChunkHead));
            PutU32(tail, std::uint32_t(crc32_z(0, out.data() + 4, out.size() - 4)));
            out.insert(out.end(), tail, tail + 4);
        }
        if (!WriteAll(device, out.data(), out.size()))
            return false;
        band.reset();
    }
    static const unsigned char end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return WriteAll(device, end, sizeof end);
}

bool TPngEncoding::Write(const QImage& image, QIODevice& device)
{
    if (image.isNull())
        return false;
    try {
        const bool written = WriteUnguarded(image, device);
        F->Pool->Drain();
        return written;
    } catch (const std::bad_alloc&) {
        F->Pool->Drain();
        errno = ENOMEM;
        return false;
    }
}

bool WritePngImage(const QImage& image, QIODevice& device, int level, int threads)
{
    if (image.isNull())
        return false;
    try {
        TPngEncoding encoding(image, level, threads);
        return encoding.Write(image, device);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}
