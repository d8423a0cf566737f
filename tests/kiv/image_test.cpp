// Image files: the PNG suite and JPEG corpus against reference decodes, format choice by name,
// result codes, round trips and writes that fail.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "kiv/video.h"
#include "pngsuite_names.h"

namespace fs = std::filesystem;
using kiv::video::loadImage;
using kiv::video::rgb;
using kiv::video::Surface;

namespace {

// The test files live in the project's tests/data; the build passes its absolute path.
const fs::path kPngSuite = fs::path(KIV_TEST_DATA) / "pngsuite";
const fs::path kJpegDir = fs::path(KIV_TEST_DATA) / "jpeg";

// A test file that must exist: a missing one ends the test as a failure with its name.
fs::path testFile(const fs::path& path) {
    if (!fs::is_regular_file(path))
        throw std::runtime_error("missing test file " + path.string() +
                                 " (tests/data is incomplete)");
    return path;
}

std::vector<unsigned char> readBytes(const fs::path& path) {
    std::ifstream in(testFile(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command that makes a reference file; a failure ends the test with the command.
void runTool(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("reference tool failed: " + command);
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ImageMagick's decode of a PNG as 8-bit RGBA bytes. The colour space is declared sRGB so that
// the stored samples come out as they are, with no gamma correction for the file's gAMA chunk;
// 16-bit samples are rounded to 8 bits.
std::vector<unsigned char> referenceRgba(const fs::path& png, const fs::path& workDir) {
    const fs::path out = workDir / (png.stem().string() + ".rgba");
    runTool("/usr/bin/convert " + quoted(testFile(png)) +
            " -set colorspace sRGB -depth 8 rgba:" + quoted(out));
    return readBytes(out);
}

// A binary P6 file with maxval 255: its size and RGB bytes.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

Ppm readPpm(const fs::path& path) {
    std::ifstream in(testFile(path), std::ios::binary);
    std::string magic;
    int maxval = 0;
    Ppm ppm;
    in >> magic >> ppm.width >> ppm.height >> maxval;
    in.get();  // the one whitespace byte before the samples
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxval, 255);
    ppm.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_EQ(ppm.rgb.size(), size_t(ppm.width) * ppm.height * 3);
    return ppm;
}

// The library's own decode of a JPEG by djpeg, as a binary PPM in workDir.
fs::path referencePpm(const fs::path& jpg, const fs::path& workDir) {
    fs::path out = workDir / (jpg.stem().string() + ".ref.ppm");
    runTool("djpeg -pnm -outfile " + quoted(out) + " " + quoted(testFile(jpg)));
    return out;
}

// Bytes (red, green, blue, alpha) of pixel i.
const unsigned char* pixelBytes(const Surface& s, size_t i) {
    return reinterpret_cast<const unsigned char*>(s.buffer + i);
}

// Compares a loaded Surface with RGB bytes (stride 3) or RGBA values (stride 4).
template <typename T>
void expectPixels(const Surface& s, const std::vector<T>& ref, int stride, int tolerance) {
    ASSERT_EQ(ref.size(), size_t(s.width) * s.height * stride);
    int mismatches = 0;
    for (size_t i = 0; i < size_t(s.width) * s.height && mismatches < 5; ++i) {
        const unsigned char* p = pixelBytes(s, i);
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - int(ref[i * stride + c])) > tolerance) {
                ADD_FAILURE() << "pixel " << i << " channel " << c << ": " << int(p[c])
                              << " != " << int(ref[i * stride + c]);
                ++mismatches;
            }
        if (p[3] != 255) {
            ADD_FAILURE() << "pixel " << i << " alpha " << int(p[3]);
            ++mismatches;
        }
    }
}

bool sameSurface(const Surface& a, const Surface& b) {
    return a.width == b.width && a.height == b.height &&
           std::equal(a.buffer, a.buffer + size_t(a.width) * a.height, b.buffer);
}

void expectEmpty(const Surface& s) {
    EXPECT_EQ(s.buffer, nullptr);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
}

// A fresh directory for the running test, removed afterwards.
struct ScratchDir {
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path = fs::temp_directory_path() / ("kiv_image_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    fs::path path;
};

class ImageFiles : public ::testing::Test {
  protected:
    ScratchDir scratch;
    const fs::path& dir = scratch.path;
};

// ---- The PNG suite --------------------------------------------------------------------------

class PngSuite : public ::testing::TestWithParam<std::string> {
  protected:
    ScratchDir scratch;
};

TEST_P(PngSuite, LoadsLikeTheReferenceOrIsRefused) {
    const std::string name = GetParam();
    const fs::path file = kPngSuite / (name + ".png");
    const std::vector<unsigned char> bytes = readBytes(file);
    Surface fromFile, fromMemory;
    const int fileResult = loadImage(fromFile, file.string());
    const int memoryResult = loadImage(fromMemory, bytes.data(), bytes.size());

    if (name[0] == 'x') {
        // Deliberately corrupt: refused, nothing allocated.
        EXPECT_LT(fileResult, 0);
        EXPECT_LT(memoryResult, 0);
        EXPECT_EQ(memoryResult, fileResult == -2 ? -9 : fileResult);
        expectEmpty(fromFile);
        expectEmpty(fromMemory);
        return;
    }
    ASSERT_EQ(fileResult, 1);
    ASSERT_EQ(memoryResult, 1);
    EXPECT_TRUE(sameSurface(fromFile, fromMemory));

    // 16-bit samples are compared with a rounding to 8 bits that may differ by one from the
    // loader's.
    const bool sixteen = name.compare(6, 2, "16") == 0;
    expectPixels(fromFile, referenceRgba(file, scratch.path), 4, sixteen ? 1 : 0);

    // An interlaced file loads exactly like its non-interlaced twin.
    if (name[3] == 'i') {
        std::string twin = name;
        twin[3] = 'n';
        const fs::path twinFile = kPngSuite / (twin + ".png");
        if (std::find(kPngSuiteNames.begin(), kPngSuiteNames.end(), twin) != kPngSuiteNames.end()) {
            Surface plain;
            ASSERT_EQ(loadImage(plain, testFile(twinFile).string()), 1);
            EXPECT_TRUE(sameSurface(fromFile, plain)) << twin;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite,
                         ::testing::ValuesIn(std::vector<std::string>(kPngSuiteNames.begin(),
                                                                      kPngSuiteNames.end())),
                         [](const auto& info) { return info.param; });

// ---- JPEG -----------------------------------------------------------------------------------

class JpegReference : public ::testing::TestWithParam<std::string> {
  protected:
    ScratchDir scratch;
};

TEST_P(JpegReference, MatchesTheLibraryDecodeByteForByte) {
    const fs::path file = testFile(kJpegDir / (GetParam() + ".jpg"));
    Surface s;
    ASSERT_EQ(loadImage(s, file.string()), 1);
    const Ppm ref = readPpm(referencePpm(file, scratch.path));
    ASSERT_EQ(s.width, ref.width);
    ASSERT_EQ(s.height, ref.height);
    expectPixels(s, ref.rgb, 3, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, JpegReference,
                         ::testing::Values("testorig", "testimgint", "testimgari"),
                         [](const auto& info) { return info.param; });

TEST(Jpeg, TwelveBitFileIsRefusedWithTheLibrarysMessage) {
    Surface s;
    ::testing::internal::CaptureStderr();
    const int result = loadImage(s, testFile(kJpegDir / "monkey12.jpg").string());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, kiv::video::ImageJpegError);
    expectEmpty(s);
    EXPECT_NE(err.find("precision 12"), std::string::npos) << err;
    // The program goes on: the next picture still loads.
    EXPECT_EQ(loadImage(s, testFile(kJpegDir / "testorig.jpg").string()), 1);
}

TEST_F(ImageFiles, GreyJpegIsWidenedToRgb) {
    const fs::path grey = dir / "grey.jpg";
    const fs::path pgm = dir / "grey.pgm";
    const fs::path colour = referencePpm(kJpegDir / "testorig.jpg", dir);
    runTool("cjpeg -grayscale -outfile " + quoted(grey) + " " + quoted(colour));
    runTool("djpeg -pnm -outfile " + quoted(pgm) + " " + quoted(grey));
    Surface s;
    ASSERT_EQ(loadImage(s, grey.string()), 1);
    // djpeg writes the grey samples as a P5 file with the same header layout.
    std::vector<unsigned char> raw = readBytes(pgm);
    ASSERT_EQ(std::string(raw.begin(), raw.begin() + 2), "P5");
    const std::vector<unsigned char> samples(raw.end() - std::ptrdiff_t(227 * 149), raw.end());
    ASSERT_EQ(s.width, 227);
    ASSERT_EQ(s.height, 149);
    std::vector<unsigned char> expected;
    for (unsigned char v : samples) expected.insert(expected.end(), {v, v, v});
    expectPixels(s, expected, 3, 0);
}

// Writes a small plain CMYK JPEG (no YCCK transform) with libjpeg itself: four bands of ink.
void writeCmykJpeg(const fs::path& path) {
    constexpr int kSide = 16;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + path.string());
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    // CMYK in, CMYK stored: libjpeg's defaults mark the file with an Adobe marker of transform 0.
    jpeg_set_colorspace(&info, JCS_CMYK);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(kSide * 4);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 4; ++c) row[x * 4 + c] = JSAMPLE(c == x / 4 ? 200 : 20);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

// Neither kind of four-colour JPEG can become red, green and blue: a plain CMYK one as libjpeg
// writes it, and the YCCK one ImageMagick writes. Both are refused with libjpeg's message, never
// loaded with their inks taken for red, green, blue and alpha.
TEST_F(ImageFiles, FourColourJpegsAreRefused) {
    const fs::path plain = dir / "plain-cmyk.jpg";
    writeCmykJpeg(plain);
    const fs::path ycck = dir / "ycck.jpg";
    runTool("/usr/bin/convert " + quoted(testFile(kJpegDir / "testorig.jpg")) +
            " -colorspace CMYK " + quoted(ycck));
    for (const fs::path& file : {plain, ycck}) {
        Surface s;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(loadImage(s, file.string()), kiv::video::ImageJpegError) << file;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Unsupported color conversion"), std::string::npos)
            << file << ": " << err;
        expectEmpty(s);
    }
}

TEST_F(ImageFiles, TruncatedJpegIsCompletedByTheLibrary) {
    // libjpeg warns and fills the missing rows; the rows that were in the file are intact.
    std::vector<unsigned char> bytes = readBytes(kJpegDir / "testorig.jpg");
    bytes.resize(bytes.size() / 2);
    writeBytes(dir / "half.jpg", bytes);
    Surface s;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(loadImage(s, (dir / "half.jpg").string()), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Premature end"), std::string::npos);
    const Ppm ref = readPpm(referencePpm(kJpegDir / "testorig.jpg", dir));
    ASSERT_EQ(s.width, 227);
    ASSERT_EQ(s.height, 149);
    std::vector<unsigned char> firstRows(ref.rgb.begin(), ref.rgb.begin() + 227 * 3 * 16);
    Surface top;
    ASSERT_NO_THROW(top.createSurface(227, 16, 4));
    std::copy(s.buffer, s.buffer + 227 * 16, top.buffer);
    expectPixels(top, firstRows, 3, 0);
}

// ---- Format choice and result codes ---------------------------------------------------------

TEST(ImageNames, LowercaseTouchesEveryCharacterAndOnlyLetters) {
    EXPECT_EQ(kiv::video::lowercase("IMG/Block1.JPG"), "img/block1.jpg");
    EXPECT_EQ(kiv::video::lowercase("\xC9t\xE9.PNG"), "\xC9t\xE9.png");
}

TEST_F(ImageFiles, FormatIsChosenByNameAndResultsFollowIt) {
    const auto png = readBytes(kPngSuite / "basn2c08.png");
    const auto jpg = readBytes(kJpegDir / "testorig.jpg");
    fs::create_directories(dir / "IMG");
    std::vector<unsigned char> cut = png;
    cut.resize(cut.size() - 60);  // inside the one IDAT chunk of this file
    struct Case {
        const char* name;
        const std::vector<unsigned char>* bytes;  // null: no file
        int result;
    };
    const std::string text = "just text, not a picture\n";
    const std::vector<unsigned char> textBytes(text.begin(), text.end());
    const Case cases[] = {
        {"IMG/BLOCK1.JPG", &jpg, 1},
        {"upper.PNG", &png, 1},
        {"a.png.jpg", &png, 1},
        {"b.png.jpg", &jpg, kiv::video::ImageNotPng},  // read as PNG, so a JPEG inside is refused
        {"c.jpg.png", &png, 1},
        {"picture.gif", &png, 0},
        {"picture.jpeg", &jpg, 0},
        {"missing.png", nullptr, kiv::video::ImageCannotOpen},
        {"missing.jpg", nullptr, kiv::video::ImageCannotOpen},
        {"text.png", &textBytes, kiv::video::ImageNotPng},
        {"text.jpg", &textBytes, kiv::video::ImageJpegError},  // refused, the program goes on
        {"cut.png", &cut, kiv::video::ImagePngDataError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes != nullptr) writeBytes(dir / c.name, *c.bytes);
        Surface s;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(loadImage(s, (dir / c.name).string()), c.result);
        ::testing::internal::GetCapturedStderr();
        if (c.result == 1) {
            EXPECT_NE(s.buffer, nullptr);
        } else {
            expectEmpty(s);
        }
    }
}

// Appends one PNG chunk with its CRC.
void appendChunk(std::vector<unsigned char>& out, const char* type,
                 const std::vector<unsigned char>& data) {
    auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
    };
    put32(uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = start; i < out.size(); ++i) {
        crc ^= out[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    put32(crc ^ 0xFFFFFFFFu);
}

std::vector<unsigned char> pngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back((v >> shift) & 0xFF);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    appendChunk(png, "IHDR", ihdr);
    // The header is read up to the first image data; what follows is never reached.
    appendChunk(png, "IDAT", {0x78, 0x9C});
    appendChunk(png, "IEND", {});
    return png;
}

// A valid 2 x 2 RGB PNG with the given chunks between its header and its image data.
std::vector<unsigned char> smallPngWith(const std::vector<unsigned char>& middle) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(png, "IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0});
    png.insert(png.end(), middle.begin(), middle.end());
    const unsigned char raw[] = {0, 200, 10, 10, 10, 200, 10, 0, 10, 10, 200, 90, 90, 90};
    std::vector<unsigned char> idat(compressBound(sizeof raw));
    uLongf size = idat.size();
    EXPECT_EQ(compress(idat.data(), &size, raw, sizeof raw), Z_OK);
    idat.resize(size);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", {});
    return png;
}

// The same JPEG with another size in its frame header, found by walking the marker segments.
std::vector<unsigned char> withDeclaredSize(std::vector<unsigned char> jpg, uint16_t width,
                                            uint16_t height) {
    for (size_t i = 2; i + 9 < jpg.size(); i += 2 + size_t(jpg[i + 2] << 8 | jpg[i + 3])) {
        EXPECT_EQ(jpg[i], 0xFF);
        const unsigned char marker = jpg[i + 1];
        if (marker >= 0xC0 && marker <= 0xC2) {
            // length (2), precision (1), height (2), width (2)
            jpg[i + 5] = uint8_t(height >> 8);
            jpg[i + 6] = uint8_t(height);
            jpg[i + 7] = uint8_t(width >> 8);
            jpg[i + 8] = uint8_t(width);
            return jpg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpg;
}

// The largest resident size the process has had so far, in bytes.
int64_t peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t{usage.ru_maxrss} * 1024;
}

// The processor time this thread has used, in seconds: the loads' budget is work, which other
// programs busy on the machine do not stretch as they stretch the time on the clock.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kSlowdown = 5;  // instrumented code runs several times slower
#else
constexpr double kSlowdown = 1;
#endif

// Files of a few bytes to a few megabytes that declare absurd sizes or carry huge or many
// ancillary chunks: each load is refused (or, for chunks it does not use, succeeds) within 256 MB
// and 2 seconds of processor time, and pictures beyond the budget are refused as too large before
// any allocation.
TEST_F(ImageFiles, HostileFilesStayWithinTheLoadBudget) {
    // A tEXt chunk claiming 2 GiB, cut after 20 bytes.
    std::vector<unsigned char> bigText = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't'};
    bigText.insert(bigText.end(), 20, 'x');
    std::vector<unsigned char> manyTexts;  // 400 zTXt chunks, each inflating to 7.5 MB
    {
        const std::vector<unsigned char> zeros(7'500'000, 0);
        std::vector<unsigned char> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
        uLongf size = compressBound(zeros.size());
        text.resize(text.size() + size);
        ASSERT_EQ(compress2(text.data() + 9, &size, zeros.data(), zeros.size(), 9), Z_OK);
        text.resize(9 + size);
        std::vector<unsigned char> one;
        appendChunk(one, "zTXt", text);
        for (int i = 0; i < 400; ++i) manyTexts.insert(manyTexts.end(), one.begin(), one.end());
    }
    const std::vector<unsigned char> jpg = readBytes(kJpegDir / "testorig.jpg");
    std::vector<unsigned char> truncatedHuge = withDeclaredSize(jpg, 23170, 23170);
    truncatedHuge.resize(5700);
    const fs::path colour = referencePpm(kJpegDir / "testorig.jpg", dir);
    const fs::path progressive = dir / "progressive.jpg";
    runTool("cjpeg -progressive -outfile " + quoted(progressive) + " " + quoted(colour));
    std::vector<unsigned char> progressiveHuge =
        withDeclaredSize(readBytes(progressive), 23170, 23170);
    progressiveHuge.resize(918);
    std::vector<unsigned char> progressiveLargest =
        withDeclaredSize(readBytes(progressive), 4096, 4096);
    progressiveLargest.resize(918);

    // A progressive file with as many scans as libjpeg writes (100), and a copy declaring a
    // large picture whose last scan is repeated a thousand times, each one a pass over it all.
    const fs::path script = dir / "scans.txt";
    {
        std::ofstream out(script);
        out << "0,1,2: 0-0, 0, 0;\n";
        for (int c = 0; c < 3; ++c)
            for (int k = 1; k <= 33; ++k) out << c << ": " << k << "-" << k << ", 0, 0;\n";
    }
    const fs::path scans = dir / "scans.jpg";
    runTool("cjpeg -sample 1x1 -scans " + quoted(script) + " -outfile " + quoted(scans) + " " +
            quoted(colour));
    const std::vector<unsigned char> hundredScans = readBytes(scans);
    std::vector<unsigned char> endlessScans = withDeclaredSize(hundredScans, 4096, 4096);
    {
        const unsigned char sos[] = {0xFF, 0xDA};
        const auto last =
            std::find_end(endlessScans.begin(), endlessScans.end(), std::begin(sos), std::end(sos));
        ASSERT_NE(last, endlessScans.end());
        const std::vector<unsigned char> scan(last, endlessScans.end() - 2);  // up to the EOI
        endlessScans.resize(endlessScans.size() - 2);
        for (int i = 0; i < 1000; ++i)
            endlessScans.insert(endlessScans.end(), scan.begin(), scan.end());
        endlessScans.insert(endlessScans.end(), {0xFF, 0xD9});
    }

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int result;
    };
    const Case cases[] = {
        {"tall.png", pngHeaderOnly(1, 536870911), kiv::video::ImageTooLarge},
        {"wide.png", pngHeaderOnly(536870911, 1), kiv::video::ImageTooLarge},
        // Wider than libpng's own side limit: the same result as any other picture too large.
        {"wider.png", pngHeaderOnly(600000000, 1), kiv::video::ImageTooLarge},
        {"square.png", pngHeaderOnly(60000, 60000), kiv::video::ImageTooLarge},
        {"side.png", pngHeaderOnly(16385, 1), kiv::video::ImageTooLarge},
        {"pixels.png", pngHeaderOnly(16384, 1025), kiv::video::ImageTooLarge},
        {"largest.png", pngHeaderOnly(16384, 1024), kiv::video::ImagePngDataError},
        {"text.png", smallPngWith(bigText), kiv::video::ImagePngHeaderError},
        {"texts.png", smallPngWith(manyTexts), kiv::video::ImageLoaded},
        {"side.jpg", withDeclaredSize(jpg, 16385, 16), kiv::video::ImageTooLarge},
        {"truncated.jpg", truncatedHuge, kiv::video::ImageTooLarge},
        {"progressive.jpg", progressiveHuge, kiv::video::ImageTooLarge},
        // Within the budget, a truncated file is completed by the library as any other.
        {"largest.jpg", progressiveLargest, kiv::video::ImageLoaded},
        {"hundred.jpg", hundredScans, kiv::video::ImageLoaded},
        {"endless.jpg", endlessScans, kiv::video::ImageJpegError},
    };
    const int64_t before = peakResidentBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / c.name, c.bytes);
        Surface s;
        ::testing::internal::CaptureStderr();
        const double start = threadSeconds();
        EXPECT_EQ(loadImage(s, (dir / c.name).string()), c.result);
        const double took = threadSeconds() - start;
        ::testing::internal::GetCapturedStderr();
        EXPECT_LT(took, 2.0 * kSlowdown);
        EXPECT_LT(peakResidentBytes() - before, int64_t{256} << 20);
        if (c.result != kiv::video::ImageLoaded) expectEmpty(s);
        // The memory reader has the same budget.
        if (c.name[std::strlen(c.name) - 2] == 'n') {
            Surface fromMemory;
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(loadImage(fromMemory, c.bytes.data(), c.bytes.size()), c.result);
            ::testing::internal::GetCapturedStderr();
        }
    }
}

// ---- In-memory PNG reader -------------------------------------------------------------------

TEST(PngMemory, ShortDataIsALibpngErrorAndNotAPngIsReported) {
    const std::vector<unsigned char> png = readBytes(kPngSuite / "basn2c08.png");
    struct Case {
        size_t size;
        int result;
    };
    const Case cases[] = {
        {png.size(), 1},
        {8, kiv::video::ImagePngHeaderError},
        {30, kiv::video::ImagePngHeaderError},
        {png.size() - 60, kiv::video::ImagePngDataError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // A copy of exactly the given size, so a read past it would be caught by the sanitizer.
        const std::vector<unsigned char> data(png.begin(), png.begin() + std::ptrdiff_t(c.size));
        Surface s;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(loadImage(s, data.data(), data.size()), c.result);
        ::testing::internal::GetCapturedStderr();
        if (c.result != 1) expectEmpty(s);
    }

    const std::vector<unsigned char> jpg = readBytes(kJpegDir / "testorig.jpg");
    for (size_t size : {jpg.size(), size_t(7), size_t(0)}) {
        SCOPED_TRACE(size);
        Surface s;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(loadImage(s, jpg.data(), size), kiv::video::ImageMemoryNotPng);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Not a valid png file\n");
        expectEmpty(s);
    }
}

// ---- Writing --------------------------------------------------------------------------------

// A picture with every kind of byte in it, half transparent.
void fillPattern(Surface& s) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            kiv::video::Color c(uint8_t(x * 37 + y), uint8_t(y * 53), uint8_t((x ^ y) * 29));
            c.a = 128;
            s.buffer[y * s.width + x] = c.value();
        }
}

TEST_F(ImageFiles, PngRoundTripIsExactWithOpaquePixels) {
    Surface original;
    original.createSurface(13, 7, 4);
    fillPattern(original);
    original.saveImage((dir / "out.png").string());
    Surface loaded;
    ASSERT_EQ(loadImage(loaded, (dir / "out.png").string()), 1);
    ASSERT_EQ(loaded.width, 13);
    ASSERT_EQ(loaded.height, 7);
    for (int i = 0; i < 13 * 7; ++i) {
        // Same colour, alpha made opaque by the reader.
        EXPECT_EQ(loaded.buffer[i], original.buffer[i] | 0xFF000000u) << i;
    }
    // The loaded Surface is opaque, so saving it writes alpha 255 and reading gives it back.
    loaded.saveImage((dir / "again.png").string());
    Surface again;
    ASSERT_EQ(loadImage(again, (dir / "again.png").string()), 1);
    EXPECT_TRUE(sameSurface(loaded, again));
}

TEST_F(ImageFiles, JpegRoundTripIsClose) {
    Surface original;
    original.createSurface(64, 48, 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            original.buffer[y * 64 + x] = rgb(uint8_t(x * 4), uint8_t(y * 5), 128).value();
    original.saveImage((dir / "OUT.JPG").string());
    const std::vector<unsigned char> bytes = readBytes(dir / "OUT.JPG");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    Surface loaded;
    ASSERT_EQ(loadImage(loaded, (dir / "OUT.JPG").string()), 1);
    ASSERT_EQ(loaded.width, 64);
    ASSERT_EQ(loaded.height, 48);
    long total = 0;
    for (int i = 0; i < 64 * 48; ++i) {
        const unsigned char* a = pixelBytes(original, i);
        const unsigned char* b = pixelBytes(loaded, i);
        EXPECT_EQ(b[3], 255);
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(std::abs(a[c] - b[c]), 16) << "pixel " << i;
            total += std::abs(a[c] - b[c]);
        }
    }
    EXPECT_LT(double(total) / (64 * 48 * 3), 3.0);
}

TEST_F(ImageFiles, SmallJpegScanlinesFillRowsInOrder) {
    Surface original;
    original.createSurface(3, 2, 4);
    const uint8_t greys[] = {0, 40, 80, 160, 200, 240};
    for (int i = 0; i < 6; ++i) original.buffer[i] = rgb(greys[i], greys[i], greys[i]).value();
    original.saveImage((dir / "small.jpg").string());
    Surface loaded;
    ASSERT_EQ(loadImage(loaded, (dir / "small.jpg").string()), 1);
    EXPECT_EQ(loaded.width, 3);
    EXPECT_EQ(loaded.height, 2);
    // Pixel 3 is the first pixel of the second scanline: far brighter than pixel 2.
    EXPECT_GT(pixelBytes(loaded, 3)[0], pixelBytes(loaded, 2)[0] + 40);
}

TEST_F(ImageFiles, UnknownKindsAndUncreatablePathsWriteNothing) {
    Surface s;
    s.createSurface(4, 4, 4);
    fillPattern(s);
    s.saveImage((dir / "picture.bmp").string());
    s.saveImage((dir / "picture.jpeg").string());
    EXPECT_TRUE(fs::is_empty(dir));

    ::testing::internal::CaptureStderr();
    s.saveImage((dir / "no" / "such" / "dir.png").string());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error png.\n");
    ::testing::internal::CaptureStderr();
    s.saveImage((dir / "no" / "such" / "dir.jpg").string());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ImageFiles, WriteErrorsAreReportedAndLeaveNoFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to make writes fail";
    // Enough pixels that the data outgrows any stdio buffer.
    Surface s;
    s.createSurface(300, 300, 4);
    fillPattern(s);
    for (const char* name : {"full.png", "full.jpg"}) {
        SCOPED_TRACE(name);
        fs::create_symlink("/dev/full", dir / name);
        ::testing::internal::CaptureStderr();
        s.saveImage((dir / name).string());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(err.empty());
        if (name == std::string("full.png")) {
            EXPECT_NE(err.find("Error has occoured\n"), std::string::npos);
        }
        EXPECT_FALSE(fs::is_symlink(dir / name));
    }
}

}  // namespace
