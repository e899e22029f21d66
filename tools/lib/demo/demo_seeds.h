#pragma once
// The players' seeds of the demo (demo/players/<seed>.txt): what a users
// folder holds at the start of a run. One statement a line ("#" starts a
// comment line):
//
//   users NAME VALUE      a record of USERS.DAT (109 slots)
//   globals NAME VALUE    a record of GLOBALS.DAT (100 slots)
//   record N ASSIGNMENT...  user<N>GP.DAT: a new player's record with the
//                         assignments of tools/lib/player_record_writer.h
//   studiofile NAME ASSIGNMENT...  NAME (a plain file name, such as
//                         user3.dat): a studio user file, one record with a
//                         new player's defaults (the install's sibling
//                         products introduced, as the creative program
//                         makes them) and the assignments of
//                         tools/lib/studio_user_file_writer.h
//   picture NAME W H LABEL  NAME (such as user3P1.dat): a picture file of
//                         W x H (1 to 4096) showing tools/lib/picture_writer.h's
//                         pattern with the label
//   results N             GLOBALS.DAT: the waiting results are player N's,
//                         made for the record the seed gives N
//                         (preAssessmentUser user<N>, preAssessmentRecord
//                         its stamp, formats/players.h)
//   include SEED          the statements of another seed, in their place
//
// VALUE is the rest of the line after the blank that ends NAME, with "\0"
// a zero byte and "\\" a backslash (any other backslash stays as it is).
// Records take slots in the order their names are first given; a name given
// again takes the new value in its slot. A file is written only when the
// seed gives one of its lines; every time stamp is 2000-01-01.
#include "formats/players.h"
#include "formats/user_info.h"
#include "tools/lib/variables_writer.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

struct Seed {
    std::string name;
    bool hasUsers = false;
    bool hasGlobals = false;
    std::vector<tools::VariableRecord> users;
    std::vector<tools::VariableRecord> globals;
    std::map<int, formats::USER_INFO> records;
    // The player the waiting results are made for; 0 none given.
    int resultsFor = 0;
    // The creative program's files (studio user files, pictures), by name.
    std::map<std::string, std::vector<uint8_t>> files;
};

// The players' files' names as the suite gives them (formats/players.h).
inline constexpr std::string_view kUsersFile = formats::kRosterName;
inline constexpr std::string_view kGlobalsFile = formats::kGlobalsName;

// Every seed of a folder ("*.txt", sorted by name); none when the folder is
// missing. `introduced`: the sibling products a new studio record counts as
// introduced (the install's product flags). False, with "FILE:LINE:
// reason", for a bad statement or a seed whose currentUser is refused
// (below).
bool readSeeds(const std::string& folder, const std::array<uint8_t, 4>& introduced, std::vector<Seed>& seeds,
               std::string& error);

// The files of the seed's users folder, by name.
bool seedFiles(const Seed& seed, std::map<std::string, std::vector<uint8_t>>& files, std::string& error);

// Why a currentUser value is refused: empty when it is "0" (no player) or a
// key that formats::currentUserNumber accepts and whose user<N> is one of
// userKeys (the names of USERS.DAT's records).
std::string currentUserProblem(std::string_view value, const std::set<std::string>& userKeys);

} // namespace demo
