// The floor of the player's start-up: a program linked against the player's libraries that
// starts and exits, so loading them is all it does.
int main() { return 0; }
