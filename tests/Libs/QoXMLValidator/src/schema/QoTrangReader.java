// trang -I dtd -O rng over many DTDs in one Java machine: the paths, NUL-separated, on standard
// input; each is translated to PATH.rng as trang's own command would, what trang said goes to
// PATH.trang, and the paths it refuses are appended, one a line, to the file named by the first
// argument. A line "done" on standard output closes a complete run.
import com.thaiopensource.relaxng.translate.Driver;
import java.io.ByteArrayOutputStream;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;

public class QoTrangReader
{
    public static void main(String[] args) throws Exception
    {
        final byte[] input = System.in.readAllBytes();
        final PrintStream out = System.out, err = System.err;
        int start = 0;
        for (int i = 0; i <= input.length; ++i)
        {
            if (i < input.length && input[i] != 0)
                continue;
            if (i > start)
            {
                final String path = new String(input, start, i - start, StandardCharsets.UTF_8);
                final ByteArrayOutputStream said = new ByteArrayOutputStream();
                final PrintStream capture = new PrintStream(said, true);
                System.setOut(capture);
                System.setErr(capture);
                int status;
                try
                {
                    status = new Driver().run(new String[] {"-I", "dtd", "-O", "rng", path, path + ".rng"});
                }
                catch (Throwable t)
                {
                    t.printStackTrace(capture);
                    status = 1;
                }
                System.setOut(out);
                System.setErr(err);
                capture.flush();
                try (FileOutputStream text = new FileOutputStream(path + ".trang"))
                {
                    said.writeTo(text);
                }
                if (status != 0)
                    try (FileOutputStream refused = new FileOutputStream(args[0], true))
                    {
                        refused.write((path + "\n").getBytes(StandardCharsets.UTF_8));
                    }
            }
            start = i + 1;
        }
        out.println("done");
    }
}
