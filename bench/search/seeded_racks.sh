# SeededRacks N: N racks of seven tiles, a line each, drawn with a fixed seed from the tiles
# of the game's bag (two blanks among them), the same ones at every run; the first M of N
# are those of SeededRacks M. Sourced by the batch scripts.
SeededRacks() {
    awk -v n="$1" 'BEGIN {
        bag = "AAAAAAAAABBCCDDDDEEEEEEEEEEEEFFGGGHHIIIIIIIIIJKLLLLMMNNNNNNOOOOOOOOPPQRRRRRRSSSSTTTTTTUUUUVVWWXYYZ  "
        srand(18)
        for (r = 0; r < n; ++r) {
            rack = ""
            for (t = 0; t < 7; ++t) rack = rack substr(bag, int(rand() * length(bag)) + 1, 1)
            print rack
        }
    }'
}
