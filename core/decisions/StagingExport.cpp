#include "core/decisions/StagingExport.h"

#include "core/decisions/HomePath.h"
#include "core/decisions/StagingPolicy.h"
#include "core/platform/FileAccess.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/LocaleFormat.h"

#include <cstdio>
#include <optional>

namespace bytemere {

namespace {

// Why an item is left out that is one of the user's protected folders under another path (a bind mount
// or a link above it); the path is on the line before.
constexpr std::string_view reachedByAnotherPath = "This is now one of your protected folders, reached here by "
                                                  "another path, so the script leaves it out. It stays staged.";

// A shell runs its user's start-up files before the script (zsh its .zshenv whenever it starts, bash the
// file BASH_ENV names) and bash takes functions from the environment: an alias or a function defined there
// takes the place of a command of that name. So the script first drops every alias and function, by quoted
// words, which no alias replaces, and zsh takes sh's rules over whatever options they set; the programs it
// runs are named by their paths. Each of zsh's drops may find nothing to drop, which must not end the script
// under an ERR_EXIT set there. bash drops the options that change what the lines below do: -e (a skipped
// item's status would end the script), -u, and -k (under which awk's protected=... would go to its
// environment, not to its arguments); its shopt options change nothing here, as no alias is left and no
// word outside quotes is a pattern.
// The script sets its own PATH then: one that holds "." or an empty entry would otherwise run a program
// planted in the folder the script stands in, which belongs to whoever owns the staged item.
// Every rm line of the script goes through this function, so that each line keeps its plain form and
// still does what the application's own removal does, checked when the line runs. It enters the folder
// above the item and asks the kernel where it stands: /bin/pwd, a process of its own, calls getcwd on
// the folder it inherits (a shell's builtin pwd -P may resolve the text of the last cd again, as bash's
// does). When that is not the folder the path names, a folder above was replaced by a link or moved and
// the item is skipped; otherwise it is removed by its name in the folder the shell stands in, which no
// later swap above can change. The item is skipped too when the mount table lists anything mounted at or
// below it (rm --one-file-system alone enters a bind mount of the same file system) or cannot be read:
// awk opens it itself, as a failed redirection's status would pass for "nothing mounted". The table
// escapes space, tab, line feed and backslash as octal; the item is escaped the same way. A folder path
// past PATH_MAX can be neither entered nor named by getcwd, and the message says so. Each line answers
// non-zero once any item so far failed, so the script's status, its last line's, tells whether all went.
// A bind mount over a folder above the item leaves its path and the mount table's lines below it as they
// were, so the identities (device and inode) of the folder above and of the item, taken when the script
// was saved, are compared too, and the item's against those of the folders Bytemere protects. A protected
// folder inside the item (one moved into it, or one kept outside the home and reached through it) skips
// the item as well: GNU find lists the folders below it on its own file system, and a listing cut short
// skips it too. A folder that vanishes between the listing of the folder above it and find's look at it (a
// build or a cache at work) cuts the listing short even with -ignore_readdir_race on find 4.9 (Debian 12),
// so a search that came up short runs again, three times in all, and only the last
// one's messages are shown. The identities are compared last, just before rm, which replaces the subshell:
// a shell cannot hold the folder it checked, and rm goes by the name, so this keeps that window as short as
// a shell can. rm is the program called by its path: the name is the script's own function, which zsh's
// exec runs as readily as a program. An item not there once the mount table is read is not removed, so nothing put at
// its name afterwards goes unchecked.
constexpr std::string_view checkedRemovalStart
    = R"(# An alias or a function that a shell's start-up files made (zsh's .zshenv, bash's BASH_ENV) or that
# bash took from the environment would stand in for a command below: all are dropped first, and so are
# the options set there that would change what the lines below do (zsh takes sh's; bash drops -e, -u, -k).
case ${ZSH_VERSION-} in
?*) 'unhash' -fm '*' || ':'; 'unhash' -am '*' || ':'; 'unhash' -sm '*' || ':'; 'emulate' -R sh ;;
esac
case ${BASH_VERSION-} in
?*) 'unalias' -a
    while 'read' -r _ _ name; do 'unset' -f -- "$name"; done <<EOF
$('declare' -F)
EOF
    'set' +euk ;;
esac
# The programs below are the system's own, whatever PATH the script was started with.
PATH=/usr/bin:/bin
export PATH
# Each rm below first checks that no folder above the item is a link and that nothing is mounted at or
# inside it, and skips the item with a message if so; rm itself never crosses into another file system below it.
# An rm line may end with what the folder above its item and the item were when this script was saved, as
# device:inode (what stat -c %d:%i prints) of each: the item is skipped when either is another one now. So
# is an item that is, or holds, one of the folders Bytemere protects, listed here the same way. The item is
# looked at a last time just before rm, which removes it by its name: a folder put in its place after that look goes instead.
)";

constexpr std::string_view checkedRemovalEnd
    = R"(# The script ends with a non-zero status when any item was skipped or not removed whole.
failed=0
# The programs by their paths. The name rm is the function below (which zsh's exec would run again); awk,
# find and stat are in /usr/bin whether /bin is merged into it or not, rm in /bin where it is not.
if [ -x /usr/bin/rm ]; then system_rm=/usr/bin/rm; else system_rm=/bin/rm; fi
system_awk=/usr/bin/awk
system_find=/usr/bin/find
system_stat=/usr/bin/stat
rm() {
    [ "$1" = -rf ] && [ "$2" = -- ] || { echo "rm: this script runs only its own rm -rf -- lines" >&2; failed=1; return 1; }
    shift 2
    while [ $# -gt 0 ]; do
        item=$1
        shift
        recorded=
        case ${1-/} in
        /*) ;;
        *) recorded=$1; shift ;;
        esac
        (
            LC_ALL=C
            parent=${item%/*}
            parent=${parent:-/}
            name=${item##*/}
            [ -n "$name" ] && [ "$name" != . ] && [ "$name" != .. ] || exit 6
            [ ${#parent} -lt 4096 ] || exit 7
            cd -P -- "$parent" || exit 8
            here=$(/bin/pwd -P && echo .)
            [ "${here%??}" = "$parent" ] || exit 3
            BYTEMERE_ITEM=$item "$system_awk" 'BEGIN {
                p = ENVIRON["BYTEMERE_ITEM"]
                for (i = 1; i <= length(p); i++) {
                    c = substr(p, i, 1)
                    if (c == "\\") c = "\\134"; else if (c == " ") c = "\\040"
                    else if (c == "\t") c = "\\011"; else if (c == "\n") c = "\\012"
                    q = q c
                }
                while ((r = (getline line < "/proc/self/mountinfo")) > 0) {
                    lines++
                    split(line, field, " ")
                    if (field[5] == q || index(field[5], q "/") == 1) found = 1
                }
                if (r < 0 || lines == 0) exit 5
                exit found ? 4 : 0
            }'
            case $? in
            0) ;;
            4) exit 4 ;;
            *) exit 5 ;;
            esac
            [ -e "./$name" ] || [ -L "./$name" ] || exit 0
            if [ -n "$protected" ]; then
                search() {
                    { "$system_find" "./$name" -xdev -ignore_readdir_race -mindepth 1 -type d -printf '%D:%i\n' && echo searched; } | "$system_awk" -v protected="$protected" '
                        BEGIN { n = split(protected, list, " "); for (i = 1; i <= n; i++) kept[list[i]] = 1 }
                        $0 == "searched" { searched = 1; next }
                        $0 in kept { found = 1 }
                        END { exit found ? 11 : searched ? 0 : 12 }'
                }
                tries=0
                while
                    tries=$((tries + 1))
                    if [ "$tries" -lt 3 ]; then search 2>/dev/null; else search; fi
                    searched=$?
                    [ "$searched" = 12 ] && [ "$tries" -lt 3 ]
                do :; done
                case $searched in
                0) ;;
                11) exit 11 ;;
                *) exit 12 ;;
                esac
            fi
            ids=$("$system_stat" --printf '%d:%i ' -- . "./$name") || exit 9
            there=${ids%% *}
            it=${ids#* }
            it=${it% }
            case " $protected " in
            *" $it "*) exit 10 ;;
            esac
            [ -z "$recorded" ] || [ "$there/$it" = "$recorded" ] || exit 9
            exec "$system_rm" --one-file-system -rf -- "./$name"
        )
        case $? in
        0) continue ;;
        3) printf '%s\n' "Skipped $item: a folder above it was replaced by a link or moved; nothing was removed." >&2 ;;
        4) printf '%s\n' "Skipped $item: a file system is mounted at or inside it; nothing was removed." >&2 ;;
        5) printf '%s\n' "Skipped $item: the mount table could not be read; nothing was removed." >&2 ;;
        6) printf '%s\n' "Skipped $item: it is not the path of a file or folder." >&2 ;;
        7) printf '%s\n' "Skipped $item: the path of the folder above it is longer than a shell can check (4095 bytes); nothing was removed. Bytemere's own removal can remove it." >&2 ;;
        8) printf '%s\n' "Skipped $item: the folder above it could not be entered; nothing was removed." >&2 ;;
        9) printf '%s\n' "Skipped $item: it or the folder above it is not the one it was when this script was saved; nothing was removed." >&2 ;;
        10) printf '%s\n' "Skipped $item: it is a folder Bytemere protects, reached by another path; nothing was removed." >&2 ;;
        11) printf '%s\n' "Skipped $item: it holds a folder Bytemere protects; nothing was removed." >&2 ;;
        12) printf '%s\n' "Skipped $item: not all of it could be searched for folders Bytemere protects; nothing was removed." >&2 ;;
        *) printf '%s\n' "Failed $item: rm could not remove it, or not all of it; its message above says why." >&2 ;;
        esac
        failed=1
    done
    return "$failed"
}
)";

// An identity as `stat -c %d:%i` prints it: the device number and the inode, in decimal.
std::string identityText(const ProtectedFolders::Identity& identity)
{
    return std::to_string(identity.device) + ":" + std::to_string(identity.inode);
}

} // namespace

RemovalScript StagingExport::shellScript(const std::vector<std::pair<std::string, std::int64_t>>& items,
    std::chrono::system_clock::time_point date, std::string_view home, const ProtectedFolders& userFolders)
{
    RemovalScript script;
    std::string protectedList;
    for (const ProtectedFolders::Identity& identity : userFolders.identities) {
        protectedList += (protectedList.empty() ? "" : " ") + identityText(identity);
    }
    script.text = "#!/bin/sh\n# Items staged in Bytemere, " + isoDate(date)
        + ".\n# Read this through before running it: rm -rf does not use the Trash.\n"
        + std::string(checkedRemovalStart) + "protected='" + protectedList + "'\n" + std::string(checkedRemovalEnd);
    // Without identities to protect (a demonstration) the disk is not read at all.
    const bool readsDisk = !userFolders.identities.empty();
    for (const auto& [path, bytes] : items) {
        if (!isNormalAbsolutePath(path)) {
            script.refused.emplace_back(path,
                StagingPolicy::displayName(path, home, userFolders)
                    + " is not a plain absolute path, so Bytemere left it out.");
            continue;
        }
        // What the path names now, a link at its end not followed: its identity goes into the line.
        std::optional<ProtectedFolders::Identity> identity;
        if (readsDisk) {
            if (const auto entry = platform::identityOfEntry(path.c_str())) {
                identity = ProtectedFolders::Identity {entry->device, entry->inode};
            }
        }
        if (const StagingVerdict verdict
            = StagingPolicy::verdict(path, home, SafetyClass::unknown, false, userFolders, identity);
            !verdict.isAllowed()) {
            // Protected by what it is on the disk, not by its path: the item stays staged, so the reason
            // says what it has become instead of refusing it as a system folder.
            script.refused.emplace_back(path,
                StagingPolicy::isSystemOrTopLevel(path, home, userFolders) ? *verdict.refusal
                                                                           : std::string(reachedByAnotherPath));
            continue;
        }
        std::string recorded;
        if (identity) {
            if (const auto parent = platform::identityOfPath(platform::parentFolder(path).c_str())) {
                recorded = " " + identityText({parent->device, parent->inode}) + "/" + identityText(*identity);
            }
        }
        script.text += "\n# " + platform::fileSizeText(bytes) + "\nrm -rf -- " + shellQuote(path) + recorded + "\n";
    }
    return script;
}

std::string StagingExport::pathList(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths) {
        text += path;
        text += '\n';
    }
    return text;
}

std::string StagingExport::shellQuote(std::string_view text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string StagingExport::isoDate(std::chrono::system_clock::time_point date)
{
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(date);
    const auto day = floor<days>(seconds);
    const year_month_day ymd(day);
    const hh_mm_ss time(seconds - day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
        static_cast<long long>(time.hours().count()), static_cast<long long>(time.minutes().count()),
        static_cast<long long>(time.seconds().count()));
    return text;
}

} // namespace bytemere
