// Scripts run through the whole program from the command line, as users run
// their batch edits: each case is a script, the document it edits and what
// its debug lines print.
#include "platform/codecs/Codecs.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

Outcome runScript(const testsupport::TempDir& app, const std::string& script, const std::string& document = {})
{
    app.write("job.vbs", script);
    QStringList args { "--run-script", QString::fromStdString(app.file("job.vbs")) };
    if (!document.empty())
        args << QString::fromStdString(document);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_APPDIR", QString::fromStdString(app.path()));
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(QUORVEL6_EXE, args);
    Outcome r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

struct Case {
    const char* name;
    const char* document; // nullptr: no document
    const char* script;
    const char* out;
};

const Case cases[] = {
    { "Text reads every line with CR LF", "a\r\nb", R"(editor.debug Replace(editor.Text, vbCrLf, "|"))", "a|b|\n" },
    { "SelStart counts breaks as two", "abcd\r\nefghij\r\n",
        "editor.debug editor.SelStart\n"
        "editor.CaretY = 2 : editor.CaretX = 3\n"
        "editor.debug editor.SelStart & \" \" & editor.SelEnd\n"
        "n = editor.SelStart : editor.SelStart = n\n"
        "editor.debug editor.CaretY & \",\" & editor.CaretX\n"
        "editor.SelStart = 0 : editor.debug editor.CaretY & \",\" & editor.CaretX\n"
        "editor.SelStart = 1 : editor.SelEnd = 4 : editor.debug \"[\" & editor.SelText & \"]\"\n"
        "editor.SelStart = 9999 : editor.debug editor.CaretY & \",\" & editor.CaretX\n",
        "1\n9 9\n2,4\n1,1\n[bcd]\n2,1\n" },
    { "Lines, LineCount and their index errors", "one\r\ntwo\r\n",
        "editor.debug editor.LineCount & \"[\" & editor.Lines(1) & \"][\" & editor.Lines(2) & \"][\" & "
        "editor.Lines(-1) & \"]\"\n"
        "editor.Lines(0) = \"ONE\" : editor.Lines(2) = \"ignored\"\n"
        "On Error Resume Next\n"
        "editor.Lines(-1) = \"x\"\n"
        "editor.debug Err.Description\n"
        "On Error GoTo 0\n"
        "editor.debug Replace(editor.Text, vbCrLf, \"|\")\n",
        "2[two][][]\nInvalid stringlist index -1\nONE|two|\n" },
    { "LineText, Append and Down", nullptr,
        "editor.LineText = \"first\"\n"
        "editor.Append \"second\" : editor.Append \"third\"\n"
        "editor.Down\n"
        "editor.debug editor.LineText\n"
        "editor.LineText = \"SECOND\"\n"
        "editor.debug Replace(editor.Text, vbCrLf, \"|\") & editor.LineCount\n",
        "second\nfirst|SECOND|third|3\n" },
    { "SelText replaces the selection, or goes in at the caret", "hello world",
        "editor.SelStart = 6 : editor.SelEnd = 11 : editor.SelText = \"there\"\n"
        "editor.SelStart = 0 : editor.SelText = \">\"\n"
        "editor.debug editor.Text\n",
        ">hello there\r\n\n" },
    { "CaretX and CaretY are clamped", "ab\r\ncd",
        "editor.CaretY = 99 : editor.debug editor.CaretY\n"
        "editor.CaretY = -5 : editor.debug editor.CaretY\n"
        "editor.CaretX = 10 : editor.debug editor.CaretX\n"
        "editor.CaretX = 0 : editor.debug editor.CaretX\n",
        "2\n1\n10\n1\n" },
    { "Path parts with slashes and no drives", nullptr,
        "For Each p In Array(\"/a/archive.tar.gz\", \"/dir.d/file\", \"/\", \"/a/b/\", \"name\")\n"
        "editor.debug \"[\" & editor.ExtractFileDrive(p) & \"][\" & editor.ExtractFileDir(p) & \"][\" & "
        "editor.ExtractFilePath(p) & \"][\" & editor.ExtractFileName(p) & \"][\" & editor.ExtractFileExt(p) & \"]\"\n"
        "Next\n",
        "[][/a][/a/][archive.tar.gz][.gz]\n[][/dir.d][/dir.d/][file][]\n[][/][/][][]\n[][/a/b][/a/b/][][]\n"
        "[][][][name][]\n" },
    { "Members are not global names", "kept",
        "Text = \"not the editor\"\n"
        "editor.debug TypeName(Text) & \" \" & Replace(editor.Text, vbCrLf, \"\")\n",
        "String kept\n" },
    { "Dialogs cancelled give the empty text", nullptr,
        "editor.debug VarType(editor.selectColor) & \"[\" & editor.selectColor & \"][\" & editor.OpenDialog & \"][\" & "
        "editor.SaveDialog & \"][\" & editor.SelectDirectory & \"]\"\n",
        "8[][][][]\n" },
    { "Failures reach the script as errors with the message", nullptr,
        "On Error Resume Next\n"
        "x = editor.LoadString(editor.Path & \"missing.txt\")\n"
        "editor.debug (Err.Number <> 0) & \" \" & (InStr(Err.Description, \"missing.txt\") > 0)\n"
        "Err.Clear\n"
        "editor.Append Null\n"
        "editor.debug Err.Number\n"
        "Err.Clear\n"
        "editor.loadImageFile editor.Path & \"missing.png\"\n"
        "editor.debug (InStr(Err.Description, \"missing.png\") > 0)\n"
        "Err.Clear\n"
        "editor.NoSuchMember\n"
        "editor.debug Err.Number\n"
        "Err.Clear\n"
        "editor.FreeFocus\n"
        "editor.debug Err.Number & editor.LineCount\n",
        "True True\n94\nTrue\n438\n00\n" },
    { "The same object by its ProgID", nullptr,
        "Set o = CreateObject(\"Quorvel.zaRada\")\n"
        "o.Text = \"through the ProgID\"\n"
        "editor.debug Replace(editor.Text, vbCrLf, \"\")\n",
        "through the ProgID\n" },
};

class RunScript : public ::testing::Test {
protected:
    testsupport::TempDir app;
};

TEST_F(RunScript, MembersBehaveAsScriptsExpect)
{
    app.mkdir("user");
    for (const Case& c : cases) {
        std::string document;
        if (c.document) {
            app.write("doc.txt", c.document);
            document = app.file("doc.txt");
        }
        const Outcome r = runScript(app, c.script, document);
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

TEST_F(RunScript, FilesAndFolders)
{
    app.mkdir("user");
    app.mkdir("empty");
    app.write("tree/a.txt", "A");
    app.write("tree/sub/b.txt", "B");
    const Outcome r = runScript(app,
        "editor.debug \"[\" & editor.DirectoryFiles(editor.Path & \"empty\") & \"]\"\n"
        "editor.debug Replace(editor.DirectoryFiles(editor.Path & \"tree\"), editor.Path, \"\")\n"
        "editor.SaveString editor.Path & \"out.txt\", \"x\" & vbLf & ChrW(233)\n"
        "editor.debug editor.LoadString(editor.Path & \"tree/sub/b.txt\")\n"
        "editor.debug editor.FileExists(editor.Path & \"out.txt\") & editor.FileExists(editor.Path & "
        "\"tree\") & editor.DirectoryExists(editor.Path & \"tree\")\n"
        "editor.debug editor.Path\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "[]\ntree/a.txt;tree/sub/b.txt\nB\nTrueFalseTrue\n" + app.path() + "\n");
    EXPECT_EQ(app.read("out.txt"), "x\n\xC3\xA9");
}

TEST_F(RunScript, ErrorsGoToStandardErrorAndTheExitCode)
{
    app.mkdir("user");
    const Outcome r = runScript(app, "editor.debug \"before\"\nx = 1 / 0\neditor.debug \"after\"\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_NE(r.err.find("job.vbs(2, "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Division by zero"), std::string::npos) << r.err;

    const Outcome syntax = runScript(app, "If Then\n");
    EXPECT_EQ(syntax.code, 1);
    EXPECT_NE(syntax.err.find("job.vbs(1, 4) VBScript compilation error: "), std::string::npos) << syntax.err;
}

TEST_F(RunScript, ScriptsDrawOnThePictureAndSaveIt)
{
    app.mkdir("user");
    const std::vector<std::uint8_t> white(10 * 8 * 3, 0xFF);
    const auto bmp = codecs::encodeBmp({ 10, 8, white.data(), 30 }, codecs::PixelFormat::Bits24);
    app.write("white.bmp", std::string(bmp.begin(), bmp.end()));
    const Outcome r = runScript(app,
        "editor.loadImageFile editor.Path & \"white.bmp\"\n"
        "editor.drawPenColor \"#FF0000\" : editor.drawLine 1, 2, 8, 2\n"
        "editor.drawPenClear : editor.drawBrushColor \"#0000FF\" : editor.drawRectangle 2, 4, 5, 6\n"
        "editor.debug editor.getImageWidth() & \"x\" & editor.getImageHeight()\n"
        "editor.saveImageFile editor.Path & \"drawn.bmp\"\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "10x8\n");
    const std::string saved = app.read("drawn.bmp");
    const codecs::RasterImage image
        = codecs::decodeBmp({ reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size() });
    ASSERT_EQ(image.width, 10);
    // Which pixels are red (R), blue (B) or white (.), row by row.
    std::string rows;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.bgr[3 * std::size_t(y * image.width + x)];
            rows += p[2] == 255 && p[0] == 0 ? 'R' : p[0] == 255 && p[2] == 0 ? 'B' : p[1] == 255 ? '.' : '?';
        }
        rows += '\n';
    }
    EXPECT_EQ(rows,
        "..........\n"
        "..........\n"
        ".RRRRRRRR.\n"
        "..........\n"
        "..BBB.....\n"
        "..BBB.....\n"
        "..........\n"
        "..........\n");
}

TEST_F(RunScript, BatchEditsSaveTheDocument)
{
    app.mkdir("user");
    app.write("page.htm", "<p>old</p>\r\n");
    const Outcome r = runScript(app,
        "editor.Text = Replace(editor.Text, \"old\", \"new\")\n"
        "editor.SaveString editor.Path & \"page.htm\", editor.Text\n",
        app.file("page.htm"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(app.read("page.htm"), "<p>new</p>\r\n");

    // A run without a document starts empty and keeps the last file for the
    // next ordinary start.
    const Outcome bare = runScript(app, "editor.debug editor.LineCount\n");
    EXPECT_EQ(bare.out, "0\n");
    EXPECT_NE(app.read("quorvel6.ini").find("lastfile=" + app.file("page.htm")), std::string::npos);
}

// A minified script's single line of megabytes goes through a batch edit
// byte for byte.
TEST_F(RunScript, ALongLineComesBackExactly)
{
    app.mkdir("user");
    const Outcome r = runScript(app,
        "editor.Text = String(20000000, \"a\") & \"z\"\n"
        "editor.SaveString \""
            + app.file("out.txt")
            + "\", editor.Text\n"
              "editor.debug Len(editor.Text)\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "20000003\n");
    EXPECT_TRUE(app.read("out.txt") == std::string(20000000, 'a') + "z\r\n") << "the saved bytes differ";
}

// A batch edit of a document it cannot open stops before the script runs:
// the error on standard error, exit code 2, the last file kept.
TEST_F(RunScript, ADocumentThatCannotBeOpenedRunsNoScript)
{
    app.mkdir("user");
    app.write("last.htm", "x");
    app.write("quorvel6.ini", "[Settings]\r\nlastfile=" + app.file("last.htm") + "\r\n");
    app.mkdir("folder");
    ASSERT_EQ(::mkfifo(app.file("fifo").c_str(), 0644), 0);
    // A file whose reading fails, for root too: the memory of the reading process.
    ASSERT_EQ(::symlink("/proc/self/mem", app.file("unreadable.htm").c_str()), 0);
    for (const char* name : { "missing.htm", "folder", "fifo", "unreadable.htm" }) {
        const Outcome r = runScript(app, "editor.debug \"ran\"\n", app.file(name));
        EXPECT_EQ(r.code, 2) << name;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_NE(r.err.find("Cannot open file " + app.file(name)), std::string::npos) << name << ": " << r.err;
        EXPECT_NE(app.read("quorvel6.ini").find("lastfile=" + app.file("last.htm")), std::string::npos) << name;
    }

    // A script reading one gets the error instead of waiting for ever.
    const Outcome r = runScript(app, "x = editor.LoadString(\"" + app.file("fifo") + "\")\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Cannot open file " + app.file("fifo") + ": it is not a regular file"), std::string::npos)
        << r.err;
}

} // namespace
