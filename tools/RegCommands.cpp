#include "RegCommands.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string_view>
#include <tuple>

#include "RegFile.h"
#include "RegText.h"
#include "RegValues.h"
#include "fs/Files.h"
#include "fs/StagingFile.h"
#include "settings/posix/SqliteHive.h"
#include "settings/posix/StoreTransaction.h"
#include "text/PrintSafe.h"

namespace orbitrove::regtool {

using settings::Hive;
using settings::HiveError;
using settings::RootKey;
using settings::StoreLocations;

namespace {

const char* const kNotFound = "ERROR: The system was unable to find the specified registry key or value.";
const char* const kSuccess = "The operation completed successfully.";

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A command line that does not follow the syntax; the usage hint is added when it is reported.
class SyntaxError : public InputError {
public:
    using InputError::InputError;
};

// A failure whose message is complete as it stands (it already starts with "ERROR:").
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::optional<std::string>> given;  // option (lower case, no prefix) -> argument
    bool has(const std::string& name) const { return given.count(name) > 0; }
    std::optional<std::string> arg(const std::string& name) const {
        auto found = given.find(name);
        return found == given.end() ? std::nullopt : found->second;
    }
};

struct CommandSyntax {
    std::size_t positional;
    std::vector<std::string> flags;      // options without an argument
    std::vector<std::string> withValue;  // options followed by an argument
};

const std::map<std::string, CommandSyntax>& Syntaxes() {
    static const std::map<std::string, CommandSyntax> syntaxes{
        {"add", {1, {"ve", "f"}, {"v", "t", "d"}}},
        {"query", {1, {"ve", "s"}, {"v"}}},
        {"delete", {1, {"ve", "va", "f"}, {"v"}}},
        {"import", {1, {"keep"}, {}}},
        {"export", {2, {"y"}, {}}},
    };
    return syntaxes;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    for (const auto& entry : list)
        if (entry == item)
            return true;
    return false;
}

// Options start with "/" or "-" and are known names in any letter case; anything else is a
// positional argument, so that absolute file paths such as /tmp/settings.reg stay file names.
Options ParseOptions(const std::string& command, const std::vector<std::string>& args) {
    const CommandSyntax& syntax = Syntaxes().at(command);
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg.size() > 1 && (arg[0] == '/' || arg[0] == '-') ? Lower(arg.substr(1)) : std::string();
        // There is one registry view here; reg.exe's choice between the 32- and 64-bit views is accepted.
        if (name == "reg:32" || name == "reg:64")
            continue;
        bool flag = Contains(syntax.flags, name);
        bool withValue = Contains(syntax.withValue, name);
        if (!flag && !withValue) {
            bool looksLikePath = arg.find('/', 1) != std::string::npos || arg.find('.') != std::string::npos;
            if (!name.empty() && arg[0] == '/' && !looksLikePath)
                throw SyntaxError("unknown option \"" + arg + "\"");
            if (!name.empty() && arg[0] == '-')
                throw SyntaxError("unknown option \"" + arg + "\"");
            options.positional.push_back(arg);
            continue;
        }
        if (options.has(name))
            throw SyntaxError("the option \"" + arg + "\" is given twice");
        if (withValue) {
            if (i + 1 == args.size())
                throw SyntaxError("the option \"" + arg + "\" needs an argument");
            options.given[name] = args[++i];
        } else {
            options.given[name] = std::nullopt;
        }
    }
    if (options.positional.size() != syntax.positional) {
        if (options.positional.size() < syntax.positional)
            throw SyntaxError(syntax.positional == 2 ? "a key and a file name are needed" : "an argument is missing");
        throw SyntaxError("unexpected argument \"" + options.positional[syntax.positional] + "\"");
    }
    return options;
}

// The value a command names with /v NAME or /ve; nothing when it names none.
std::optional<std::string> ValueName(const Options& options) {
    if (options.has("v") && options.has("ve"))
        throw SyntaxError("/v and /ve cannot be given together");
    if (options.has("ve"))
        return std::string();
    return options.arg("v");
}

std::string DisplayName(const std::string& name) { return name.empty() ? "(Default)" : name; }

class Tool {
public:
    Tool(std::ostream& out, std::ostream& err, const Confirm& confirm, const StoreLocations& locations)
        : out_(out), err_(err), confirm_(confirm), locations_(locations) {}

    int run(const std::string& command, const Options& options) {
        if (command == "add")
            return add(options);
        if (command == "query")
            return query(options);
        if (command == "delete")
            return remove(options);
        if (command == "import")
            return import(options);
        return exportKey(options);
    }

private:
    Hive& hive(RootKey root) {
        auto& slot = hives_[root];
        if (!slot)
            slot = settings::OpenHive(root, locations_);
        return *slot;
    }

    Hive& writableHive(RootKey root) {
        Hive& opened = hive(root);
        if (!opened.writable())
            throw Failure("ERROR: Access is denied. " + settings::RootName(root) +
                          " can only be read by this user.");
        return opened;
    }

    // Asks before a change that needs /f (or /y); false when the user says no.
    bool mayProceed(const std::string& question, const std::string& refusal) {
        auto answer = confirm_ ? confirm_(question) : std::nullopt;
        if (!answer)
            throw Failure("ERROR: " + refusal);
        if (!*answer)
            err_ << "The operation was cancelled.\n";
        return *answer;
    }

    std::string fullName(RootKey root, const std::string& path) {
        return FullKeyName(root, hive(root).storedPath(path).value_or(path));
    }

    static std::string valueLine(const settings::NamedValue& value) {
        // Names and data come from the store: what could drive the terminal is escaped.
        return "    " + PrintableName(DisplayName(value.name)) + "    " + TypeName(value.value.type) + "    " +
               text::PrintableText(FormatQueryData(value.value));
    }

    int add(const Options& options) {
        KeyPath key = ParseKeyPath(options.positional[0]);
        RefuseControlCharacters("key name", key.path);
        auto name = ValueName(options);
        if (name)
            RefuseControlCharacters("value name", *name);
        bool setsValue = name || options.has("t") || options.has("d");
        settings::Value value;
        if (setsValue) {
            auto typeName = options.arg("t").value_or("REG_SZ");
            auto type = ParseTypeName(typeName);
            if (!type)
                throw InputError("unknown type \"" + typeName +
                                 "\" (use REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_DWORD_BIG_ENDIAN, "
                                 "REG_QWORD, REG_BINARY or REG_NONE)");
            value = ParseAddData(*type, options.arg("d"));
        }
        Hive& store = writableHive(key.root);
        if (setsValue) {
            std::string valueName = name.value_or("");
            if (!options.has("f") && store.value(key.path, valueName)) {
                std::string shown = DisplayName(valueName);
                if (!mayProceed("Value " + shown + " exists, overwrite(Yes/No)? ",
                                "The value " + shown + " already exists in " + PrintableName(fullName(key.root, key.path)) +
                                    "; add /f to overwrite it."))
                    return 1;
            }
            store.createKey(key.path);
            store.setValue(key.path, valueName, value);
        } else {
            store.createKey(key.path);
        }
        out_ << kSuccess << '\n';
        return 0;
    }

    int query(const Options& options) {
        KeyPath key = ParseKeyPath(options.positional[0]);
        auto name = ValueName(options);
        Hive& store = hive(key.root);
        if (!store.keyExists(key.path))
            throw Failure(kNotFound);
        std::string full = fullName(key.root, key.path);
        bool recurse = options.has("s");
        if (name) {
            std::string text;
            findValue(key.path, full, *name, recurse, key.root, text);
            if (text.empty())
                throw Failure(kNotFound);
            out_ << '\n' << text;
            return 0;
        }
        // Like reg.exe: a key's own line only when it has values (or below the key asked for).
        out_ << '\n';
        listKey(key.root, key.path, full, recurse, false);
        return 0;
    }

    void listKey(RootKey root, const std::string& path, const std::string& full, bool recurse, bool below) {
        Hive& store = hive(root);
        auto values = store.values(path);
        if (!values.empty() || below)
            out_ << PrintableName(full) << '\n';
        for (const auto& value : values)
            out_ << valueLine(value) << '\n';
        if (!values.empty() || below)
            out_ << '\n';
        for (const auto& subkey : store.subkeys(path)) {
            std::string childPath = path.empty() ? subkey : path + '\\' + subkey;
            std::string childFull = full + '\\' + subkey;
            if (recurse)
                listKey(root, childPath, childFull, true, true);
            else
                out_ << PrintableName(childFull) << '\n';
        }
    }

    void findValue(const std::string& path, const std::string& full, const std::string& name, bool recurse,
                   RootKey root, std::string& text) {
        Hive& store = hive(root);
        for (const auto& value : store.values(path))
            if (settings::FoldCase(value.name) == settings::FoldCase(name))
                text += PrintableName(full) + '\n' + valueLine(value) + "\n\n";
        if (!recurse)
            return;
        for (const auto& subkey : store.subkeys(path))
            findValue(path.empty() ? subkey : path + '\\' + subkey, full + '\\' + subkey, name, true, root, text);
    }

    int remove(const Options& options) {
        KeyPath key = ParseKeyPath(options.positional[0]);
        auto name = ValueName(options);
        if (name && options.has("va"))
            throw SyntaxError("/va cannot be given with /v or /ve");
        Hive& store = writableHive(key.root);
        if (!name && !options.has("va") && key.path.empty())
            throw Failure("ERROR: A root key cannot be deleted.");
        if (!store.keyExists(key.path))
            throw Failure(kNotFound);
        std::string full = PrintableName(fullName(key.root, key.path));
        bool force = options.has("f");
        if (name) {
            if (!store.value(key.path, *name))
                throw Failure(kNotFound);
            if (!force && !mayProceed("Delete the registry value " + PrintableName(DisplayName(*name)) + " (Yes/No)? ",
                                      "Deleting the value " + PrintableName(DisplayName(*name)) + " of " + full +
                                          " needs /f when there is no terminal to confirm it."))
                return 1;
            store.deleteValue(key.path, *name);
        } else if (options.has("va")) {
            if (!force && !mayProceed("Delete all values under the registry key " + full + " (Yes/No)? ",
                                      "Deleting the values of " + full +
                                          " needs /f when there is no terminal to confirm it."))
                return 1;
            for (const auto& value : store.values(key.path))
                store.deleteValue(key.path, value.name);
        } else {
            if (!force && !mayProceed("Permanently delete the registry key " + full + " (Yes/No)? ",
                                      "Deleting the key " + full +
                                          " needs /f when there is no terminal to confirm it."))
                return 1;
            store.deleteKey(key.path);
        }
        out_ << kSuccess << '\n';
        return 0;
    }

    int import(const Options& options) {
        const std::string& file = options.positional[0];
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw Failure("ERROR: Cannot open the file " + file + ".");
        Bytes bytes;
        try {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            in.setstate(std::ios::badbit);  // a folder, or a read error: the stream buffer throws
        }
        if (in.bad())
            throw Failure("ERROR: Cannot read the file " + file + ".");

        // The whole file is read before anything is written, so that an error leaves the stores as they were.
        std::vector<RegEntry> entries;
        try {
            entries = ParseRegFile(bytes);
        } catch (const std::exception& error) {
            throw Failure("ERROR: " + file + ": " + error.what() + ". Nothing was imported.");
        }
        std::set<RootKey> roots;
        for (const auto& entry : entries)
            roots.insert(entry.key.root);
        for (RootKey root : roots)
            if (!hive(root).writable())
                throw Failure("ERROR: Access is denied. " + settings::RootName(root) +
                              " can only be read by this user. Nothing was imported.");

        bool keep = options.has("keep");
        try {
            applyAtOnce(entries, std::vector<RootKey>(roots.begin(), roots.end()), keep);
        } catch (const HiveError& error) {
            throw Failure(std::string("ERROR: ") + error.what() + ". Nothing was imported.");
        }
        out_ << kSuccess << '\n';
        return 0;
    }

    // One transaction across every store the file names: a locked store or a full disk part-way
    // through leaves all of them as they were.
    void applyAtOnce(const std::vector<RegEntry>& entries, const std::vector<RootKey>& roots, bool keep) {
        settings::StoreTransaction transaction(roots, locations_);
        // Values this import wrote: a later line for the same value still replaces them under /keep.
        std::set<std::tuple<RootKey, std::string, std::string>> written;
        for (const auto& entry : entries) {
            Hive& store = transaction.hive(entry.key.root);
            const std::string& path = entry.key.path;
            switch (entry.kind) {
            case RegEntry::Kind::CreateKey:
                store.createKey(path);
                break;
            case RegEntry::Kind::DeleteKey:
                store.deleteKey(path);
                break;
            case RegEntry::Kind::DeleteValue:
                store.deleteValue(path, entry.name);
                break;
            case RegEntry::Kind::SetValue: {
                auto id = std::make_tuple(entry.key.root, settings::FoldCase(path), settings::FoldCase(entry.name));
                if (keep && !written.count(id) && store.value(path, entry.name))
                    break;
                store.setValue(path, entry.name, entry.value);
                written.insert(id);
                break;
            }
            }
        }
        transaction.commit();
    }

    void collect(RootKey root, const std::string& path, const std::string& full, std::vector<ExportedKey>& keys) {
        Hive& store = hive(root);
        keys.push_back({full, store.values(path)});
        for (const auto& subkey : store.subkeys(path))
            collect(root, path.empty() ? subkey : path + '\\' + subkey, full + '\\' + subkey, keys);
    }

    int exportKey(const Options& options) {
        KeyPath key = ParseKeyPath(options.positional[0]);
        const std::string& file = options.positional[1];
        Hive& store = hive(key.root);
        if (!store.keyExists(key.path))
            throw Failure(kNotFound);
        std::error_code error;
        if (!options.has("y") && std::filesystem::exists(file, error) &&
            !mayProceed("File " + file + " already exists. Overwrite (Yes/No)? ",
                        "The file " + file + " already exists; add /y to overwrite it."))
            return 1;

        std::vector<ExportedKey> keys;
        collect(key.root, key.path, fullName(key.root, key.path), keys);
        std::vector<std::string> lossy;
        Bytes bytes;
        try {
            bytes = EncodeRegFileText(FormatRegText(keys, &lossy));
        } catch (const InputError& error) {
            throw Failure("ERROR: Cannot export " + PrintableName(fullName(key.root, key.path)) + ": " + error.what() +
                          ". Nothing was written.");
        }
        for (const auto& value : lossy)
            err_ << "WARNING: " << value << " holds bytes that are not UTF-8 text; they were written as U+FFFD.\n";

        WriteWhole(file, bytes);
        out_ << kSuccess << '\n';
        return 0;
    }

    // Staged beside the file and renamed over it, so that an export cut short (a full disk, a
    // kill) leaves the previous file whole. A file replaced keeps its permissions.
    static void WriteWhole(const std::string& file, const Bytes& bytes) {
        const std::filesystem::path path(file);
        const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
        try {
            fs::StagingFile staging = fs::StagingFile::NewBeside(folder, path.filename().string());
            std::error_code error;
            const auto existing = std::filesystem::status(path, error);
            if (!error && std::filesystem::is_regular_file(existing))
                staging.setMode(static_cast<unsigned>(existing.permissions() & std::filesystem::perms::mask));
            staging.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            staging.commitTo(file);
        } catch (const fs::FileError& error) {
            throw Failure("ERROR: Cannot write the file " + file + ": " + error.what() + ".");
        }
    }

    std::ostream& out_;
    std::ostream& err_;
    const Confirm& confirm_;
    const StoreLocations& locations_;
    std::map<RootKey, std::unique_ptr<Hive>> hives_;
};

bool IsHelp(const std::string& arg) { return arg == "/?" || arg == "-?" || arg == "-h" || arg == "--help"; }

}  // namespace

std::string UsageText(const std::string& command) {
    static const std::map<std::string, std::string> usages{
        {"add",
         "orbitrove-reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
         "  Creates KEY (and its missing parents) and, with /v, /ve, /t or /d, sets a value in it.\n"
         "  /v NAME   the value to set; /ve sets the key's default value (also the default without /v)\n"
         "  /t TYPE   REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_DWORD_BIG_ENDIAN,\n"
         "            REG_QWORD, REG_BINARY or REG_NONE\n"
         "  /d DATA   the data: text; REG_MULTI_SZ strings separated by \\0; REG_DWORD and REG_QWORD\n"
         "            numbers in decimal or as 0x and hexadecimal digits; REG_BINARY hexadecimal digits\n"
         "  /f        overwrite an existing value without asking (without a terminal to ask on, an\n"
         "            existing value is only overwritten with /f)\n"},
        {"query",
         "orbitrove-reg query KEY [/v NAME | /ve] [/s]\n"
         "  Lists KEY's values and subkeys, or one value, as reg.exe does.\n"
         "  /v NAME   only this value; /ve only the default value\n"
         "  /s        all subkeys below KEY too\n"},
        {"delete",
         "orbitrove-reg delete KEY [/v NAME | /ve | /va] [/f]\n"
         "  Deletes KEY with all its subkeys and values, or one value (/v NAME, /ve for the default\n"
         "  value), or all of KEY's values (/va).\n"
         "  /f        delete without asking (needed when there is no terminal to ask on)\n"},
        {"import",
         "orbitrove-reg import FILE [/keep]\n"
         "  Applies a .reg file (\"Windows Registry Editor Version 5.00\"; UTF-16LE or UTF-8). The whole\n"
         "  file is checked first and applied at once: a file with an error, a store locked by another\n"
         "  program or a full disk changes nothing.\n"
         "  /keep     leave values that already exist as they are and set only the missing ones, so\n"
         "            that defaults never replace a user's settings (deletions in the file still apply)\n"},
        {"export",
         "orbitrove-reg export KEY FILE [/y]\n"
         "  Writes KEY with all its subkeys and values to FILE as reg.exe does (UTF-16LE, CRLF).\n"
         "  /y        overwrite an existing FILE without asking\n"},
    };
    auto found = usages.find(command);
    if (found != usages.end())
        return found->second;
    std::string all =
        "orbitrove-reg: add, query, delete, import and export registry values, like Windows' reg.exe.\n"
        "KEY is ROOT\\path with ROOT one of HKCU, HKLM, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE.\n"
        "Options may start with / or -, in any letter case.\n\n";
    for (const char* name : {"add", "query", "delete", "import", "export"})
        all += usages.at(name) + "\n";
    all += "Exit status: 0 on success, 1 on any error.\n";
    return all;
}

int RunRegTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Confirm& confirm,
               const StoreLocations& locations) {
    if (args.empty()) {
        err << UsageText();
        return 1;
    }
    std::string command = Lower(args[0]);
    if (IsHelp(command)) {
        out << UsageText();
        return 0;
    }
    if (!Syntaxes().count(command)) {
        err << "ERROR: Invalid syntax: unknown command \"" << args[0]
            << "\" (use add, query, delete, import or export).\nType \"orbitrove-reg /?\" for usage.\n";
        return 1;
    }
    for (std::size_t i = 1; i < args.size(); ++i)
        if (IsHelp(args[i])) {
            out << UsageText(command);
            return 0;
        }
    try {
        Options options = ParseOptions(command, args);
        return Tool(out, err, confirm, locations).run(command, options);
    } catch (const SyntaxError& error) {
        err << "ERROR: Invalid syntax: " << error.what() << ".\nType \"orbitrove-reg " << command
            << " /?\" for usage.\n";
    } catch (const Failure& error) {
        err << error.what() << '\n';
    } catch (const InputError& error) {
        err << "ERROR: " << error.what() << ".\n";
    } catch (const HiveError& error) {
        err << "ERROR: " << error.what() << '\n';
    } catch (const std::exception& error) {
        err << "ERROR: " << error.what() << '\n';
    }
    return 1;
}

}  // namespace orbitrove::regtool
