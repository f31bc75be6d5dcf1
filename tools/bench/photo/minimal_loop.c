/* The floor the photo benchmark compares against: the fewest system calls a
 * date reader or patcher can make per photo.
 *   minimal_loop read <dir> <count>   open, read 64 KiB, close
 *   minimal_loop patch <dir> <count>  open, read 64 KiB, write 20 bytes, close
 * The patch writes back 20 bytes it read (at offset 200), so the photos stay
 * as they were. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: minimal_loop read|patch <dir> <count>\n");
        return 2;
    }
    const int patch = strcmp(argv[1], "patch") == 0;
    const int count = atoi(argv[3]);
    static unsigned char buf[64 * 1024];
    char path[4096];
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        snprintf(path, sizeof path, "%s/photo%d.jpg", argv[2], i);
        const int fd = open(path, patch ? O_RDWR : O_RDONLY);
        if (fd < 0) continue;
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got > 220 && (!patch || pwrite(fd, buf + 200, 20, 200) == 20)) ++ok;
        close(fd);
    }
    printf("%s %d/%d\n", argv[1], ok, count);
    return ok == count ? 0 : 1;
}
