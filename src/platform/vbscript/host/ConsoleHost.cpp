#include "platform/vbscript/host/ConsoleHost.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/automation/Creation.h"
#include "platform/vbscript/Text.h"

namespace vbs::host {

using namespace automation;

namespace {

[[noreturn]] void raise(int32_t n)
{
    throw Error(n);
}

void writeOut(FILE* f, const std::string& s)
{
    std::fwrite(s.data(), 1, s.size(), f);
    if (f == stderr)
        std::fflush(stdout);
}

bool readLine(std::string& out)
{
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

std::string text(Args args, size_t i)
{
    return defaultValue(*args[i]).toText();
}
Variant plain(const Variant& v)
{
    return v.isObject() ? defaultValue(v) : v;
}

class StdStream : public Dispatch {
public:
    explicit StdStream(FILE* f)
        : f_(f)
    {
    }
    DispId getIdOfName(std::string_view n) override { return table().find(n); }
    const void* classKey() const override { return &table(); }
    std::string typeName() const override { return "TextStream"; }
    void invoke(DispId id, InvokeKind, Args args, Variant* result) override
    {
        bool input = f_ == stdin;
        switch (id) {
        case 1: // Write
            requireArgs(args, 1, 1);
            if (input)
                raise(54);
            writeOut(f_, plain(*args[0]).toText());
            return;
        case 2: // WriteLine
            requireArgs(args, 0, 1);
            if (input)
                raise(54);
            writeOut(f_, (args.empty() ? std::string() : plain(*args[0]).toText()) + "\n");
            return;
        case 3: { // WriteBlankLines
            requireArgs(args, 1, 1);
            if (input)
                raise(54);
            long n = plain(*args[0]).toLong();
            for (long i = 0; i < n; ++i)
                writeOut(f_, "\n");
            return;
        }
        case 4: { // ReadLine
            if (!input)
                raise(54);
            std::string line;
            if (!readLine(line))
                raise(62);
            setResult(result, Variant::str(line));
            return;
        }
        case 5: { // ReadAll
            if (!input)
                raise(54);
            std::fflush(stdout);
            std::string all;
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0)
                all.append(buf, n);
            setResult(result, Variant::str(all));
            return;
        }
        case 6: { // AtEndOfStream
            if (!input)
                raise(54);
            std::fflush(stdout);
            int c = std::fgetc(stdin);
            if (c != EOF)
                std::ungetc(c, stdin);
            setResult(result, Variant::boolean(c == EOF));
            return;
        }
        case 7: { // Read
            requireArgs(args, 1, 1);
            if (!input)
                raise(54);
            std::fflush(stdout);
            long n = plain(*args[0]).toLong();
            std::string s;
            int c;
            while (long(s.size()) < n && (c = std::fgetc(stdin)) != EOF)
                s += char(c);
            setResult(result, Variant::str(s));
            return;
        }
        case 8: // Close
            return;
        default:
            throwNoMember();
        }
    }

private:
    static const NameTable& table()
    {
        static const NameTable t { "Write", "WriteLine", "WriteBlankLines", "ReadLine", "ReadAll", "AtEndOfStream",
            "Read", "Close" };
        return t;
    }
    FILE* f_;
};

class Arguments : public Dispatch {
public:
    explicit Arguments(std::vector<std::string> a)
        : args_(std::move(a))
    {
    }
    DispId getIdOfName(std::string_view n) override { return table().find(n); }
    const void* classKey() const override { return &table(); }
    std::string typeName() const override { return "IArguments2"; }
    void invoke(DispId id, InvokeKind, Args args, Variant* result) override
    {
        switch (id) {
        case kDispIdValue:
        case 1: { // Item
            requireArgs(args, 1, 1);
            long i = plain(*args[0]).toLong();
            if (i < 0 || size_t(i) >= args_.size())
                raise(9);
            setResult(result, Variant::str(args_[size_t(i)]));
            return;
        }
        case 2: // Count
        case 3: // Length
            setResult(result, Variant::longv(int32_t(args_.size())));
            return;
        case 4: { // Unnamed: every argument here
            Ref<Dispatch> d(new Arguments(args_));
            setResult(result, Variant::object(d.get()));
            return;
        }
        default:
            throwNoMember();
        }
    }
    Ref<Enumerator> newEnum() override
    {
        std::vector<Variant> v;
        for (auto& a : args_)
            v.push_back(Variant::str(a));
        return Ref<Enumerator>(new VectorEnumerator(std::move(v)));
    }

private:
    static const NameTable& table()
    {
        static const NameTable t { "Item", "Count", "Length", "Unnamed" };
        return t;
    }
    std::vector<std::string> args_;
};

class WScript : public Dispatch {
public:
    WScript(std::string fullName, std::vector<std::string> args)
        : fullName_(std::move(fullName))
        , args_(new Arguments(std::move(args)))
        , out_(new StdStream(stdout))
        , err_(new StdStream(stderr))
        , in_(new StdStream(stdin))
    {
    }
    DispId getIdOfName(std::string_view n) override { return table().find(n); }
    const void* classKey() const override { return &table(); }
    std::string typeName() const override { return "IHost"; }

    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override
    {
        if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef) {
            if (id == 14)
                return; // Timeout is set on the command line
            throwNoMember();
        }
        if (id != 1 && id != 3 && id != 9 && id != 10 && id != 17)
            requireArgs(args, 0, 0);
        switch (id) {
        case 1: { // Echo
            std::string line;
            for (size_t i = 0; i < args.size(); ++i) {
                if (i)
                    line += ' ';
                line += plain(*args[i]).toText();
            }
            writeOut(stdout, line + "\n");
            return;
        }
        case 2:
            setResult(result, Variant::object(args_.get()));
            return;
        case 3: { // Quit
            int code = args.empty() ? 0 : int(plain(*args[0]).toLong());
            throw QuitRequest { code };
        }
        case 4:
            setResult(result, Variant::str(baseName()));
            return; // ScriptName
        case 5:
            setResult(result, Variant::str(fullName_));
            return; // ScriptFullName
        case 6:
            setResult(result, Variant::object(out_.get()));
            return;
        case 7:
            setResult(result, Variant::object(err_.get()));
            return;
        case 8:
            setResult(result, Variant::object(in_.get()));
            return;
        case 9: { // Sleep
            requireArgs(args, 1, 1);
            long ms = plain(*args[0]).toLong();
            if (ms > 0)
                ::usleep(useconds_t(ms) * 1000);
            return;
        }
        case 10: { // CreateObject
            requireArgs(args, 1, 2);
            Ref<Dispatch> d = createObject(text(args, 0));
            setResult(result, Variant::object(d.get()));
            return;
        }
        case kDispIdValue:
        case 11:
            setResult(result, Variant::str("Quorvel Script Host"));
            return; // Name
        case 12:
            setResult(result, Variant::str("5.8"));
            return; // Version
        case 13:
            setResult(result, Variant::str(applicationFolder()));
            return; // Path
        case 14:
            setResult(result, Variant::longv(0));
            return; // Timeout
        case 15:
            setResult(result, Variant::str(applicationFolder() + "/quorvel-vbs"));
            return; // FullName
        case 16:
            setResult(result, Variant::boolean(false));
            return; // Interactive
        case 17:
            raise(5); // GetObject
        case 18:
            setResult(result, Variant::longv(5));
            return; // BuildVersion
        default:
            throwNoMember();
        }
    }

private:
    std::string baseName() const
    {
        size_t k = fullName_.rfind('/');
        return k == std::string::npos ? fullName_ : fullName_.substr(k + 1);
    }
    static const NameTable& table()
    {
        static const NameTable t { "Echo", "Arguments", "Quit", "ScriptName", "ScriptFullName", "StdOut", "StdErr",
            "StdIn", "Sleep", "CreateObject", "Name", "Version", "Path", "Timeout", "FullName", "Interactive",
            "GetObject", "BuildVersion" };
        return t;
    }
    std::string fullName_;
    Ref<Dispatch> args_, out_, err_, in_;
};

// Script files are bytes; a UTF-8 mark is dropped and UTF-16 text becomes UTF-8.
std::string decodeScript(std::string raw)
{
    if (raw.size() >= 3 && static_cast<unsigned char>(raw[0]) == 0xEF && static_cast<unsigned char>(raw[1]) == 0xBB
        && static_cast<unsigned char>(raw[2]) == 0xBF)
        return raw.substr(3);
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE) {
        std::string out;
        for (size_t i = 2; i + 1 < raw.size(); i += 2) {
            uint32_t u = static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8);
            if (u >= 0xD800 && u < 0xDC00 && i + 3 < raw.size()) {
                uint32_t lo = static_cast<unsigned char>(raw[i + 2]) | (static_cast<unsigned char>(raw[i + 3]) << 8);
                if (lo >= 0xDC00 && lo < 0xE000) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    i += 2;
                }
            }
            vbs::text::appendUtf8(out, u);
        }
        return out;
    }
    return raw;
}

void usage()
{
    std::fputs("Usage: quorvel-vbs [//nologo] [//T:seconds] FILE.vbs [ARGS...]\n", stderr);
}

} // namespace

int ConsoleHost::msgBox(const std::string& prompt, int, const std::string&)
{
    writeOut(stdout, prompt + "\n");
    return 1;
}

std::string ConsoleHost::inputBox(const std::string&, const std::string&, const std::string&, bool& cancelled)
{
    std::string line;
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
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "quorvel-vbs: cannot open script file \"%s\"\n", file.c_str());
        return 1;
    }
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    source = decodeScript(std::move(source));
    if (logo)
        std::printf("Quorvel VBScript host, version 6.0\n\n");
    std::string fullName = file;
    if (!fullName.empty() && fullName[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            fullName = std::string(cwd) + "/" + file;
    }
    ConsoleHost consoleHost;
    int code = 0;
    {
        Engine engine;
        engine.setHost(&consoleHost);
        engine.setTimeout(timeoutSec * 1000);
        engine.addObject("WScript", makeWScript(fullName, scriptArgs), false);
        try {
            engine.executeStatement(source);
        } catch (const ScriptError& e) {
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
