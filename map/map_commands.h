// The commands on a map.json already written: "vantrel-map impact NAME..."
// and "vantrel-map diff OLD.json NEW.json". Only a bare first argument
// names one: "./impact" is a folder to map.
#pragma once

namespace vmap {

bool is_map_command(int argc, char** argv);
// Runs the command argv[1] names; its exit status.
int run_map_command(int argc, char** argv);

}  // namespace vmap
