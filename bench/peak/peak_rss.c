/* Runs a program to its end and writes its peak resident size in KB to a file: the
 * measured child is forked from this small process, so its peak holds nothing of the bench
 * that started it (a child forked or spawned from the bench starts out counting the bench's
 * own resident pages). Usage: peak_rss OUTFILE PROGRAM [ARGUMENT...]; the exit status is the
 * program's. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 126;
    FILE *out = fopen(argv[1], "w");
    if (!out || fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || fclose(out) != 0)
        return 126;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
