/*
 * Runs a VBScript file from the command line. runConsoleHost reads the leading // options, loads
 * and decodes the script, and runs it in an Engine with a WScript object registered under that
 * name. WScript, Arguments and StdStream are table-dispatched objects whose member tables map
 * script-visible names to private methods. WScript creates one Arguments object and three
 * StdStream objects in its constructor and hands out the same references on every call. A run ends
 * in one of three ways: normally; with a ScriptError, which is printed with its position and gives
 * exit code 1; or with a QuitRequest from WScript.Quit, whose code becomes the exit code.
 */
#include "platform/vbscript/host/ConsoleHost.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/automation/Creation.h"
#include "platform/automation/Members.h"
#include "platform/text/CodePages.h"
#include "platform/vbscript/Errors.h"
#include "platform/vbscript/Text.h"

namespace vbs::host {

using namespace automation;

namespace {

// Turns a script error number into the automation Error exception that the engine reports. It
// never returns, so a Variant-returning method such as getObject can end with it.
[[noreturn]] void raise(VbsError e)
{
    throw Error(int32_t(e));
}

void writeOut(FILE* f, const std::string& s)
{
    std::fwrite(s.data(), 1, s.size(), f);
    // Only the stderr case flushes stdout. Plain stdout writes stay buffered until a read, a
    // stderr write or the end of runConsoleHost flushes them.
    if (f == stderr)
        std::fflush(stdout);
}

// Reads one line from stdin without its LF and without one trailing CR, so LF and CR LF line ends
// give the same text. For example, input "ab\r\n" gives "ab" and true. It returns false only when
// EOF comes before any byte, so a last line without a newline still counts.
bool readLine(std::string& out)
{
    // A prompt written with Write or Echo shows before the read blocks.
    std::fflush(stdout);
    out.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        out += char(c);
    }
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return any;
}

// Callers must already have checked that index i lies within args. An object argument is reduced
// to its default value first.
std::string text(Args args, size_t i)
{
    return defaultValue(*args[i]).toText();
}
// An object is replaced by its default value and any other variant is returned as it is, so Echo
// and Write print an object's default property.
Variant plain(const Variant& v)
{
    return v.isObject() ? defaultValue(v) : v;
}

// StdIn, StdOut and StdErr: a stream reads or writes, never both.
class StdStream : public TableDispatch<StdStream> {
public:
    explicit StdStream(FILE* f)
        : f_(f)
    {
    }
    std::string typeName() const override { return "TextStream"; }

    // The two numbers after each name are the fewest and most arguments the member takes. For
    // example, WriteLine accepts 0 or 1, and writeLine handles the empty case.
    static const MemberTable<StdStream>& members()
    {
        using S = StdStream;
        static const MemberTable<S> t { {
            { "Write", 1, 1, &S::write },
            { "WriteLine", 0, 1, &S::writeLine },
            { "WriteBlankLines", 1, 1, &S::writeBlankLines },
            { "ReadLine", 0, 0, &S::readLineOf },
            { "ReadAll", 0, 0, &S::readAll },
            { "AtEndOfStream", 0, 0, &S::atEndOfStream },
            { "Read", 1, 1, &S::read },
            { "Close", 0, 0, &S::close },
        } };
        return t;
    }

private:
    // A stream's role follows only from its FILE: stdin is read-only, and stdout and stderr are
    // write-only. A call of the wrong kind raises BadFileMode.
    void writing() const
    {
        if (f_ == stdin)
            raise(VbsError::BadFileMode);
    }
    void reading() const
    {
        if (f_ != stdin)
            raise(VbsError::BadFileMode);
        std::fflush(stdout);
    }
    Variant write(Args args)
    {
        writing();
        writeOut(f_, plain(*args[0]).toText());
        return {};
    }
    Variant writeLine(Args args)
    {
        writing();
        writeOut(f_, (args.empty() ? std::string() : plain(*args[0]).toText()) + "\n");
        return {};
    }
    Variant writeBlankLines(Args args)
    {
        writing();
        // A count of zero or below writes nothing.
        long n = plain(*args[0]).toLong();
        for (long i = 0; i < n; ++i)
            writeOut(f_, "\n");
        return {};
    }
    Variant readLineOf(Args)
    {
        reading();
        std::string line;
        // At end of input, ReadLine raises an error instead of returning an empty string, so a
        // script has to test AtEndOfStream first.
        if (!readLine(line))
            raise(VbsError::InputPastEndOfFile);
        return Variant::str(line);
    }
    Variant readAll(Args)
    {
        reading();
        std::string all;
        char buf[4096];
        size_t n;
        // Reads stdin to EOF in 4096-byte blocks and returns the bytes as they are, CR LF
        // included.
        while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0)
            all.append(buf, n);
        return Variant::str(all);
    }
    Variant atEndOfStream(Args)
    {
        reading();
        // Peeks at one byte and pushes it back, so the test consumes no input. On an interactive
        // stdin, fgetc waits until a byte or EOF arrives.
        int c = std::fgetc(stdin);
        if (c != EOF)
            std::ungetc(c, stdin);
        return Variant::boolean(c == EOF);
    }
    Variant read(Args args)
    {
        reading();
        long n = plain(*args[0]).toLong();
        std::string s;
        int c;
        // Counts bytes, not characters. A zero or negative n returns an empty string, and EOF
        // returns whatever was read so far.
        while (long(s.size()) < n && (c = std::fgetc(stdin)) != EOF)
            s += char(c);
        return Variant::str(s);
    }
    // Does nothing; the process streams stay open and usable.
    Variant close(Args) { return {}; }

    FILE* f_;
};

class Arguments : public TableDispatch<Arguments> {
public:
    explicit Arguments(std::vector<std::string> a)
        : args_(std::move(a))
    {
    }
    std::string typeName() const override { return "IArguments2"; }
    Ref<Enumerator> newEnum() override
    {
        std::vector<Variant> v;
        for (auto& a : args_)
            v.push_back(Variant::str(a));
        return Ref<Enumerator>(new VectorEnumerator(std::move(v)));
    }

    static const MemberTable<Arguments>& members()
    {
        using A = Arguments;
        // "Item" is given as the table's default member beside the rows, as "Name" is for WScript.
        static const MemberTable<A> t {
            {
                { "Item", 1, 1, &A::item },
                { "Count", 0, 0, &A::count },
                { "Length", 0, 0, &A::count },
                { "Unnamed", 0, 0, &A::unnamed },
            },
            "Item",
        };
        return t;
    }

private:
    Variant item(Args args)
    {
        long i = plain(*args[0]).toLong();
        // Indices are zero-based. With two arguments, 0 and 1 are valid and 2 raises
        // SubscriptOutOfRange; a negative index is rejected too.
        if (i < 0 || size_t(i) >= args_.size())
            raise(VbsError::SubscriptOutOfRange);
        return Variant::str(args_[size_t(i)]);
    }
    Variant count(Args) { return Variant::longv(int32_t(args_.size())); }
    // Every argument here is unnamed.
    Variant unnamed(Args)
    {
        // A new Arguments object holding a copy of the same strings.
        Ref<Dispatch> d(new Arguments(args_));
        return Variant::object(d.get());
    }

    std::vector<std::string> args_;
};

class WScript : public TableDispatch<WScript> {
public:
    WScript(std::string fullName, std::vector<std::string> args)
        : fullName_(std::move(fullName))
        , args_(new Arguments(std::move(args)))
        , out_(new StdStream(stdout))
        , err_(new StdStream(stderr))
        , in_(new StdStream(stdin))
    {
    }
    std::string typeName() const override { return "IHost"; }

    static const MemberTable<WScript>& members()
    {
        using W = WScript;
        static const MemberTable<W> t {
            {
                { "Echo", 0, kAnyArgs, &W::echo },
                { "Arguments", 0, 0, &W::arguments },
                { "Quit", 0, 1, &W::quit },
                { "ScriptName", 0, 0, &W::scriptName },
                { "ScriptFullName", 0, 0, &W::scriptFullName },
                { "StdOut", 0, 0, &W::stdOut },
                { "StdErr", 0, 0, &W::stdErr },
                { "StdIn", 0, 0, &W::stdIn },
                { "Sleep", 1, 1, &W::sleep },
                { "CreateObject", 1, 2, &W::createObjectOf },
                { "Name", 0, 0, &W::name },
                { "Version", 0, 0, &W::version },
                { "Path", 0, 0, &W::path },
                { "Timeout", 0, 0, &W::timeout, &W::setTimeout },
                { "FullName", 0, 0, &W::fullName },
                { "Interactive", 0, 0, &W::interactive },
                { "GetObject", 0, 3, &W::getObject },
                { "BuildVersion", 0, 0, &W::buildVersion },
            },
            "Name",
        };
        return t;
    }

private:
    static constexpr int kMicrosecondsPerMs = 1000;

    Variant echo(Args args)
    {
        std::string line;
        // Arguments are joined with single spaces and ended with one newline, so Echo with no
        // arguments prints an empty line.
        for (size_t i = 0; i < args.size(); ++i) {
            if (i)
                line += ' ';
            line += plain(*args[i]).toText();
        }
        writeOut(stdout, line + "\n");
        return {};
    }
    Variant arguments(Args) { return Variant::object(args_.get()); }
    Variant quit(Args args)
    {
        // Without an argument the exit code is 0. The QuitRequest unwinds through the engine to
        // runConsoleHost, which returns the code.
        const int code = args.empty() ? 0 : int(plain(*args[0]).toLong());
        throw QuitRequest { code };
    }
    Variant scriptName(Args) { return Variant::str(baseName()); }
    Variant scriptFullName(Args) { return Variant::str(fullName_); }
    Variant stdOut(Args) { return Variant::object(out_.get()); }
    Variant stdErr(Args) { return Variant::object(err_.get()); }
    Variant stdIn(Args) { return Variant::object(in_.get()); }
    Variant sleep(Args args)
    {
        long ms = plain(*args[0]).toLong();
        // Zero or negative durations return at once. Milliseconds become microseconds for usleep,
        // so 250 becomes 250000.
        if (ms > 0)
            ::usleep(useconds_t(ms) * kMicrosecondsPerMs);
        return {};
    }
    Variant createObjectOf(Args args)
    {
        // Only the first argument, the class name, is used; the table admits a second argument,
        // but nothing here reads it.
        Ref<Dispatch> d = createObject(text(args, 0));
        return Variant::object(d.get());
    }
    Variant name(Args) { return Variant::str("Quorvel Script Host"); }
    Variant version(Args) { return Variant::str("5.8"); }
    Variant path(Args) { return Variant::str(applicationFolder()); }
    // Always 0, whatever //T: was given on the command line.
    Variant timeout(Args) { return Variant::longv(0); }
    // The time-out is set on the command line; a script's is ignored.
    void setTimeout(Args, const Variant&, InvokeKind) { }
    Variant fullName(Args) { return Variant::str(applicationFolder() + "/quorvel-vbs"); }
    Variant interactive(Args) { return Variant::boolean(false); }
    Variant getObject(Args) { raise(VbsError::InvalidProcedureCall); }
    Variant buildVersion(Args) { return Variant::longv(5); }

    // Returns the text after the last '/', or the whole path when there is none, so "/s/a.vbs"
    // gives "a.vbs".
    std::string baseName() const
    {
        size_t k = fullName_.rfind('/');
        return k == std::string::npos ? fullName_ : fullName_.substr(k + 1);
    }
    std::string fullName_;
    Ref<Dispatch> args_, out_, err_, in_;
};

void usage()
{
    std::fputs("Usage: quorvel-vbs [//nologo] [//T:seconds] FILE.vbs [ARGS...]\n", stderr);
}

} // namespace

// Prints only the prompt, ignores buttons and title, and always returns 1.
int ConsoleHost::msgBox(const std::string& prompt, int, const std::string&)
{
    writeOut(stdout, prompt + "\n");
    return 1;
}

std::string ConsoleHost::inputBox(const std::string&, const std::string&, const std::string&, bool& cancelled)
{
    std::string line;
    // Cancelled only when EOF comes before any input; an empty line that was typed returns ""
    // without cancelling. The default text is not offered.
    cancelled = !readLine(line);
    return line;
}

Ref<Dispatch> makeWScript(const std::string& fullName, std::vector<std::string> args)
{
    return Ref<Dispatch>(new WScript(fullName, std::move(args)));
}

int runConsoleHost(int argc, char** argv)
{
    bool logo = true;
    int timeoutSec = 0;
    std::string file;
    std::vector<std::string> scriptArgs;
    // Options count only before the script name. After it, every argument goes to the script, even
    // one starting with //. Option names are lower-cased in ASCII first, so //NoLogo also works.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (file.empty() && a.rfind("//", 0) == 0) {
            std::string opt = lowerAscii(a.substr(2));
            if (opt == "nologo")
                logo = false;
            else if (opt == "logo")
                logo = true;
            else if (opt.rfind("t:", 0) == 0) {
                char* end = nullptr;
                // Takes whole decimal seconds in 0..32767 with nothing after the digits. //T:10
                // gives 10 seconds, while //T:5s and //T:-1 are refused with exit code 1.
                long t = std::strtol(opt.c_str() + 2, &end, 10);
                if (!end || *end || t < 0 || t > 32767) {
                    std::fprintf(stderr, "quorvel-vbs: invalid time-out: %s\n", a.c_str());
                    return 1;
                }
                timeoutSec = int(t);
            } else if (opt == "b" || opt == "i" || opt.rfind("e:", 0) == 0 || opt == "u") {
                // Batch/interactive mode and the engine choice change nothing here.
            } else if (opt == "?" || opt == "h" || opt == "help") {
                usage();
                return 0;
            } else {
                std::fprintf(stderr, "quorvel-vbs: unknown option: %s\n", a.c_str());
                usage();
                return 1;
            }
            continue;
        }
        if (file.empty())
            file = a;
        else
            scriptArgs.push_back(a);
    }
    if (file.empty()) {
        usage();
        return 1;
    }
    // Binary mode keeps every byte, line ends included, for DecodeSource.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "quorvel-vbs: cannot open script file \"%s\"\n", file.c_str());
        return 1;
    }
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A script that is not Unicode is read as the Western Windows page.
    source = codepage::DecodeSource(source, codepage::Encoding::Windows1252);
    if (logo)
        std::printf("Quorvel VBScript host, version 6.0\n\n");
    std::string fullName = file;
    // A relative path is made absolute with the working directory so that ScriptFullName is a full
    // path. If getcwd fails, the name stays as given.
    if (!fullName.empty() && fullName[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            fullName = std::string(cwd) + "/" + file;
    }
    // consoleHost is declared outside the inner block, so it outlives the engine that holds a
    // pointer to it. The engine is destroyed before the final flush.
    ConsoleHost consoleHost;
    int code = 0;
    {
        Engine engine;
        engine.setHost(&consoleHost);
        // Seconds become milliseconds; the 32767 limit keeps the product within int, and 0 is
        // passed on as it is.
        engine.setTimeout(timeoutSec * 1000);
        engine.addObject("WScript", makeWScript(fullName, scriptArgs), false);
        try {
            engine.executeStatement(source);
        } catch (const ScriptError& e) {
            // stdout is flushed first so the script's output comes before the error line, which
            // reads file(line, column) source: description.
            std::fflush(stdout);
            std::fprintf(
                stderr, "%s(%d, %d) %s: %s\n", file.c_str(), e.line, e.column, e.source.c_str(), e.description.c_str());
            code = 1;
        } catch (const QuitRequest& q) {
            code = q.code;
        }
    }
    std::fflush(stdout);
    return code;
}

} // namespace vbs::host
