// Process entry: hands control to the run sequence.
int main() { return 0; }
